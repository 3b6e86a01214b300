#pragma once

#include <string>
#include <string_view>

// Bytes as they came, readable in a report or a failure message: ESC as "ESC", other control
// bytes as ^X (DEL as ^?), bytes above ASCII as \xNN.
std::string Printable(std::string_view bytes);
