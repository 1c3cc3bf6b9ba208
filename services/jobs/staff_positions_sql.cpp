#include "services/jobs/staff_positions_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

// Each registered device's newest position: the newest row of each IMEI
// among the rows of a registered device (ties go to the greater id), then one
// row per device, the newest, so a device whose IMEI changed shows once. The
// name and picture are those of the person of the first device registered
// with that IMEI, or the device's own name.
// The newest row of an IMEI is read down its (imei, datacadastro) index from
// the top, one IMEI at a time, so a call reads a few rows per device however
// long the history grows; "<=>" keeps the rows without an IMEI as one IMEI of
// their own, as a partition by the IMEI does.
std::string CollaboratorPositionsSql() {
    return "select d.*, case when d.datacadastro < curdate() then 'off' else 'on' end status_day,"
           " coalesce(p.nome, ap.nome) nome, coalesce(p.imagem_id, 'semimagem') imagem_id"
           " from (select y.deviceextrainfo_id, row_number() over (partition by y.aparelho_id"
           "        order by y.datacadastro desc, y.deviceextrainfo_id desc) newest_of_device"
           "       from (select (select z.deviceextrainfo_id from deviceextrainfo z"
           "                     inner join aparelho a on (a.aparelho_id = z.aparelho_id)"
           "                     where z.imei <=> i.imei"
           "                     order by z.datacadastro desc, z.deviceextrainfo_id desc limit 1) newest_of_imei"
           "             from (select distinct x.imei from deviceextrainfo x) i) n"
           "       inner join deviceextrainfo y on (y.deviceextrainfo_id = n.newest_of_imei)) k"
           " inner join deviceextrainfo d on (d.deviceextrainfo_id = k.deviceextrainfo_id)"
           " left join aparelho ap on (ap.aparelho_id = (select min(x.aparelho_id) from aparelho x"
           "                                             where x.imei = d.imei))"
           " left join pessoa p on (p.pessoa_id = ap.pessoa_id)"
           " where k.newest_of_device = 1"
           " order by d.datacadastro desc, d.deviceextrainfo_id desc";
}

// Today's positions of the devices registered to the person, newest first.
// The person is a condition of the rows themselves: a user without a person
// has no track.
std::string CollaboratorTrackSql(std::string_view pessoa_id) {
    const std::string person = pessoa_id.empty() ? "null" : SqlQuoted(pessoa_id);
    return "select d.locationlatitude, d.locationlongitude from deviceextrainfo d"
           " where d.imei in (select a.imei from aparelho a where a.pessoa_id = " + person + ")"
           " and d.datacadastro >= curdate() and d.datacadastro < curdate() + interval 1 day"
           " order by d.datacadastro desc, d.deviceextrainfo_id desc";
}

}  // namespace zelto::jobs
