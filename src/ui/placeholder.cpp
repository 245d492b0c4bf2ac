// The user-interface library; its sources arrive with the window.
namespace miravel {}
