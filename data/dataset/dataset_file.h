// A dataset saved as a small XML data packet (fields with kind and size, rows
// with their values) and read back. The table metadata cache uses it; only
// this service reads these files.
#pragma once

#include <string>

#include "data/dataset/dataset.h"

namespace zelto {

std::string DataSetToXml(const DataSet& dataset);
// Replaces the dataset's fields and rows; false (dataset untouched) when the
// text is not a packet this writer produced.
bool DataSetFromXml(const std::string& xml, DataSet& dataset);

// Writes the file whole or not at all (temporary name, then rename).
void SaveDataSetToFile(const DataSet& dataset, const std::string& path);
bool LoadDataSetFromFile(const std::string& path, DataSet& dataset);

}  // namespace zelto
