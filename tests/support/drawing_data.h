#pragma once

#include <cstdint>
#include <string_view>

#include "catalogue/drawing.h"

// The drawing dialog's record with the texts and the kind given, as a user confirms it.
inline TDrawingData DrawingData(std::string_view client, std::string_view product = "",
                                std::string_view salesman = "", std::string_view comments = "",
                                uint16_t kind = 0) {
    TDrawingData data;
    data.Client.Assign(client);
    data.Product.Assign(product);
    data.Salesman.Assign(salesman);
    data.Comments.Assign(comments);
    data.Kind = kind;
    return data;
}
