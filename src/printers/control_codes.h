#pragma once

#include <string>
#include <string_view>

// Turns a control sequence typed as pairs of hexadecimal digits ("1B40") into its bytes. A pair
// that is not two hexadecimal digits makes the whole sequence empty; an odd last digit is ignored.
std::string DecodeControlString(std::string_view typed);
