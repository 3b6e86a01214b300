#!/bin/sh
# The command-line tools link no dialog: none of the framework's dialogs and controls, no message
# box and no modal run is among their symbols. The program itself, which has them all, shows that
# nm and the pattern find them.
#   no_dialogs_test.sh PROGRAM TOOL...
set -u
dialogs='\<(TDialog|TEnterDialog|TWindow|TButton|TInputLine|TCluster|TRadioButtons|TLabel|TListBox|TPickInputLine|TProgressWindow)\>|\<(MessageBox|InputBox|PickFile|PickFromList)\(|::ExecView\('
program=$1
shift
if ! nm -C "$program" | grep -Eq "$dialogs"; then
    echo "nm finds no dialog in $program, which has them: the check cannot be trusted" >&2
    exit 1
fi
status=0
for tool in "$@"; do
    found=$(nm -C "$tool" | grep -E "$dialogs" | head -5)
    if [ -n "$found" ]; then
        echo "$(basename "$tool") links dialogs:" >&2
        echo "$found" >&2
        status=1
    fi
done
exit $status
