#pragma once

#include <string>

// Why no new file can be made beside the catalogue, so that it could not be saved; empty when
// one can. Tried for real, with a file made and thrown away again: permissions on shared
// drives do not always say.
[[nodiscard]] std::string CatalogueSaveCheck();
