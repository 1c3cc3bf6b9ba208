/*
 * Builds the text of a permission check's two queries, the user's row and a holder's permission
 * rows for a component, joining in each value through SqlQuoted.
 */
#include "data/saver/permission_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string PermissionUserSql(std::string_view user_id) {
    return "select usuario_id, perfil_id, flagprivilegiado from usuario where usuario_id = " + SqlQuoted(user_id);
}

std::string HolderPermissionSql(std::string_view holder, std::string_view form, std::string_view component) {
    const std::string h = SqlQuoted(holder);
    // An empty form adds no filter, so the rows of every form of the component come back.
    const std::string form_filter = form.empty() ? std::string() : " and ps.formname = " + SqlQuoted(form);
    // The left join keeps each listed component row even when the holder has none, giving null p
    // columns and myflagoperacao 'X'.
    return "select ps.*, p.flag, "
           "case when p.permissao_id is null then 'X' else 'N' end myflagoperacao, "
           "p.permissao_id, " + h + " usuario_id, ps.compname, ps.formname, "
           "'kestrova2' modulo "
           "from permissaosistema ps "
           "left join permissao p on (p.compname = ps.compname and p.formname = ps.formname and p.usuario_id = " +
           h + ") "
           "where (1=1)" + form_filter + " and ps.compname = " + SqlQuoted(component) +
           " order by ps.numero, ps.categoria, ps.caption";
}

}  // namespace zelto
