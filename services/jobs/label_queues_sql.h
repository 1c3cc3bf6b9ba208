// The statements of the label and collector queues (label_queues.cpp). Every
// value from a request enters as a quoted literal; a missing company or user
// is stored as null.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

std::string QueueLabelSql(std::string_view produto_id, std::string_view empresa_id);
std::string QueueCollectedItemSql(std::string_view produto_id, std::string_view empresa_id,
                                  std::string_view usuario_id);
// "n": every row of the queue, all companies together.
std::string LabelQueueCountSql();
std::string CollectorQueueCountSql();
std::string LabelQueueSql(std::string_view empresa_id);
std::string ClearLabelQueueSql(std::string_view empresa_id);

}  // namespace zelto::jobs
