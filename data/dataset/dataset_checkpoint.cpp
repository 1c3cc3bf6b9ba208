// Taking a dataset back to an earlier state after work that failed half-way.
//
// Row storage makes this cheap: a row's cells sit at its row id and are only
// overwritten in place, deleting a row only drops its id from the order, and
// texts are only ever appended to the arena. So the cells, the order and the
// arena's length are enough; texts written since are cut off again.
#include "data/dataset/dataset.h"

namespace zelto {

DataSet::Checkpoint DataSet::TakeCheckpoint() const {
    Checkpoint c;
    c.cells = cells_;
    c.arena_size = arena_.size();
    c.order = order_;
    c.view = view_;
    c.rows_stored = rows_stored_;
    c.stride = stride_;
    c.view_dirty = view_dirty_;
    c.filtered = filtered_;
    c.eof = eof_;
    c.bof = bof_;
    c.state = state_;
    c.current = current_;
    c.pos = pos_;
    c.edit_backup = edit_backup_;
    return c;
}

void DataSet::RestoreCheckpoint(Checkpoint&& c) {
    // Closing or reopening the dataset starts a new arena and new row ids:
    // the checkpoint no longer describes it.
    if (c.state == DataSetState::kInactive || state_ == DataSetState::kInactive || c.stride != stride_ ||
        c.arena_size > arena_.size() || c.cells.size() > cells_.size())
        throw DataSetError("The dataset was closed or reopened since its checkpoint");
    cells_ = std::move(c.cells);
    arena_.truncate(c.arena_size);
    order_ = std::move(c.order);
    view_ = std::move(c.view);
    rows_stored_ = c.rows_stored;
    view_dirty_ = c.view_dirty;
    filtered_ = c.filtered;
    eof_ = c.eof;
    bof_ = c.bof;
    state_ = c.state;
    current_ = c.current;
    pos_ = c.pos;
    edit_backup_ = std::move(c.edit_backup);
}

}  // namespace zelto
