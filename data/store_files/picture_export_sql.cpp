/*
 * Builds the picture export's statements as text, with every id passed through SqlQuoted.
 */
#include "data/store_files/picture_export_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string PicturePageSql(std::string_view last, int size) {
    std::string sql = "select i.imagem_id from imagem i where i.imagem is not null ";
    // A non-empty `last` pages by key: only ids strictly greater follow, so each page resumes just
    // after the one before it.
    if (!last.empty()) sql += " and i.imagem_id > " + SqlQuoted(last);
    return sql + " order by i.imagem_id limit " + std::to_string(size);
}

std::string PictureBytesSql(std::string_view imagem_id) {
    return "select i.imagem from imagem i where i.imagem_id = " + SqlQuoted(imagem_id) + " and i.imagem is not null";
}

}  // namespace zelto
