// The files of the two loads as the generators build them (file name and the
// SQL of the generators' own builders), and one instrumented run through the
// same stages the generators take: query into a dataset, load-file lines,
// saving in the ANSI code page, zip.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelto::bench {

struct LoadFile {
    std::string name;  // "produto.pdv", "pessoa.delta", ...
    std::string sql;
};

// The terminal load of LOJA CENTRO: the company file, then the table files in
// the order the generator writes them (the one-row control file left out).
std::vector<LoadFile> PdvLoadFiles();
// The general load of definition 01: every exported row of `cargatabela`, in
// the generator's order (a table listed twice is written twice).
std::vector<LoadFile> GeneralLoadFiles();

struct FileStage {
    std::string name;
    size_t rows = 0;
    int times = 1;  // a table listed twice is written twice: both runs summed
    double query = 0, lines = 0, save = 0;  // seconds
};

struct StageRun {
    double query = 0, lines = 0, save = 0, zip = 0;  // seconds
    double bytes = 0;                                // of the files zipped
    std::vector<FileStage> files;
    double Total() const { return query + lines + save + zip; }
    // The `count` files that took longest, longest first.
    std::vector<FileStage> Largest(size_t count) const;
};

// Writes the files into `folder` (emptied first) on a connection of its own
// and zips them, timing each stage.
StageRun RunStages(const std::vector<LoadFile>& files, const std::string& folder);

}  // namespace zelto::bench
