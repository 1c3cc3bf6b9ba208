// The statements of the picture export, built as text with every value quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The ids of the next `size` pictures after `last` (from the first when
// empty), in id order; pictures without bytes are left out.
std::string PicturePageSql(std::string_view last, int size);
// One picture's bytes (no row when it has none).
std::string PictureBytesSql(std::string_view imagem_id);

}  // namespace zelto
