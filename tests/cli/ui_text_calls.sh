#!/usr/bin/env bash
# The toolkit's text calls that take a begin/end pair measure a null begin
# with strlen, and an empty std::string_view may hold one: in the ui they are
# called only from ui/core/toolkit_text.cpp, whose helpers take an empty text
# as empty. A call with a single C string (a literal) stays allowed.
set -u
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)"
found="$(grep -rnE 'CalcTextSizeA|AddText\(|RenderText|(TextUnformatted|CalcTextSize|PushID)\([^()]*(\([^()]*\)[^()]*)*,' \
    "$src/ui" | grep -v '^[^:]*/ui/core/toolkit_text\.cpp:')"
if [ -n "$found" ]; then
    echo "FALHA: chamadas de texto do toolkit fora de ui/core/toolkit_text.cpp:"
    echo "$found"
    exit 1
fi
