// Objects referenced from float cells. A cell holds 32 bits of float, not a
// pointer: an object a function reads from a cell (the image a sampling
// function samples) is entered in one table and the cell holds its handle,
// a whole number from 1 to 2^24 - 1 (exact in a float). 0 is no object. A
// value that names no live entry (a stale handle, a fraction, NaN, any
// number a definition writes) finds nothing. Main thread only.
#pragma once

#include "framework/abstract_object.h"

namespace kalio {

// Enters the object and answers its handle (0 for none, or when every
// handle is in use). The table holds a reference until the handle is
// released.
float PutCellObject(const Ref<TAbstractObject>& object);
// The object behind a handle, or nothing.
Ref<TAbstractObject> CellObject(float handle);
// Drops the table's reference; a value that names no entry is ignored.
void ReleaseCellObject(float handle);
// Live entries (tests look for leaks with it).
int CellObjectCount();

}  // namespace kalio
