#pragma once

#include <string>
#include <string_view>

// Lists the entries matching pattern (a mask such as "*.dwg", optionally after a directory and
// a backslash) in a modal list, with the file of the suggested full path focused when it is
// there, and answers the full path of the entry chosen: the pattern's directory as typed, or
// the current directory when it had none. The empty text when nothing matched, the user
// cancelled, or the directory could not be entered or the path would be longer than 79
// characters (the user is told of all but the cancel). The current drive and directory are the
// same afterwards.
std::string PickFile(std::string_view pattern, std::string_view suggestion);
