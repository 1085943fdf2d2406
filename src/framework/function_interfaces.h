// The dataflow functions that definitions attach to widgets and particle
// systems, seen by their hosts. A function owns a parameter space: float
// cells in columns. Column 0 holds its outputs, column 1 its inputs, the
// columns after that settings each type defines. The host writes inputs,
// asks the function to compute and reads the outputs.
#pragma once

#include <cstdint>
#include <string>

#include "framework/abstract_object.h"
#include "framework/cell_matrix.h"
#include "framework/persist_object.h"

namespace kalio {

class TFunctionCollection;

// The declared cells of a function (or of a particle system) and, once
// bound, their storage. Reads outside the columns give 0, writes there are
// dropped.
class IParamSpace : public virtual TAbstractObject {
 public:
  // Builds the cells: static ones hold their own value, the others are
  // linked to the outer space's cells by name or position (none: a private
  // cell at 0). Binding again starts every static cell from its value.
  virtual void Bind(IParamSpace* outer) = 0;
  virtual void Unbind() = 0;
  virtual bool IsBound() const = 0;
  virtual int ColCount() = 0;
  virtual int ColLength(int col) = 0;
  virtual float GetValue(int col, int row) = 0;
  virtual void SetValue(int col, int row, double value) = 0;
  // 0 when no cell has the name; writes to an unknown name are dropped.
  virtual float GetValueByName(const std::string& name) = 0;
  virtual void SetValueByName(const std::string& name, double value) = 0;
  // The declared cell of that name (letter case ignored); logs and answers
  // nothing when there is none or the space is not bound.
  virtual TCellRef GetParamAddressByName(const std::string& name) = 0;
  // The cell at a position with its storage; nothing outside the columns.
  virtual TCellRef GetParamAddress(int col, int row) = 0;
  // The bound cells; empty before binding.
  virtual const TCellMatrix& Matrix() const = 0;
  // A private copy of the bound cells (static cells with their current
  // contents), for one user of a shared definition: a particle.
  virtual TCellMatrix CopyMatrix() const = 0;
  // The declared name of a position ("" when none declares it).
  virtual std::string NameAt(int col, int row) = 0;
  // The name the host exchanges a cell under: its "outname" when given,
  // else its name.
  virtual std::string ExchangeNameAt(int col, int row) = 0;
};

// What a function is bound to: the space its non-static cells link to.
class IFunctionOwner : public virtual TAbstractObject {
 public:
  virtual IParamSpace* GetOwnerParamSpace() = 0;
};

class IFunction : public virtual IPersistObject, public virtual INamedObject {
 public:
  // Binds the cells (to the owner's space, or to nothing), the preparation
  // functions and the sub-functions.
  virtual void Bind(IFunctionOwner* owner) = 0;
  virtual void Unbind() = 0;
  virtual bool IsBound() const = 0;
  // Runs "before", the type's own preparation, then "after".
  virtual void Prepare() = 0;
  virtual void Compute() = 0;
  // Lengths of columns 1 and 0.
  virtual int InputCount() = 0;
  virtual int OutputCount() = 0;
  virtual float GetInput(int i) = 0;
  virtual void SetInput(int i, double value) = 0;
  virtual float GetOutput(int i) = 0;
  virtual void SetOutput(int i, double value) = 0;
  // The cell's "outname" when given, else its name; "" when undeclared.
  virtual std::string CellName(int col, int row) = 0;
  virtual IParamSpace* GetParamSpace() = 0;
  // Nothing for types without sub-functions.
  virtual TFunctionCollection* GetSubFunctions() = 0;
  // The first sub-function of that name (letter case ignored).
  virtual Ref<IFunction> FindSubFunction(const std::string& name) = 0;
};

// Integer bounds of a path: left, top, right, bottom.
struct TPathBounds {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A function producing points along a path. Its input 0 is the step; its
// outputs 0 and 1 the point.
class IPathFunction : public virtual IFunction {
 public:
  virtual double GetX() = 0;
  virtual double GetY() = 0;
  // What the last preparation measured.
  virtual double GetLength() = 0;
  virtual TPathBounds GetBounds() = 0;
  virtual void SetStepAndCompute(double step) = 0;
  virtual double GetStepCount() = 0;
};

// An image a sampling function reads, entered in a cell as a handle
// (cell_objects.h): its size and its 32-bit pixels, 0xAARRGGBB.
class IPixelSource : public virtual TAbstractObject {
 public:
  virtual int PixelWidth() = 0;
  virtual int PixelHeight() = 0;
  // The caller keeps 0 <= x < width and 0 <= y < height.
  virtual uint32_t PixelAt(int x, int y) = 0;
};

}  // namespace kalio
