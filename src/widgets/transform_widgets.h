// Transform widgets: decorators that render their widget into a cache
// surface of their own size, process the cache (sub-pixel shift, zoom,
// rotation, masks, outline, cut sector, scroll window) and blend it onto the
// screen. The cache is rebuilt only when something changed: a property, the
// decorated widget's own dirty pass, Invalidate.
//
// Every picture goes through the surface's resampling and blend routines;
// nothing here touches pixels but the per-pixel decisions the surface has no
// routine for (the outline, the cut sector and the mask cuts).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "widgets/widget_classes.h"

namespace kalio {

class TTransformWidget : public TDecorateWidget {
 public:
  static constexpr const char* kBlendModes = "/normal/screen/overlay/linearlight/addition/maxopaque/bltfast";
  // Notification code that drops the cache (it is made again at the next
  // draw).
  static constexpr int kNotifyDropCache = 104;
  // No cache is larger than this many pixels (64 MB): a definition that
  // zooms or outlines a widget past it draws nothing and logs once.
  static constexpr int64_t kMaxCachePixels = int64_t(4096) * 4096;

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  void Invalidate() override;
  // The box where the cache lands; left, top, width and height are each
  // kind's own geometry.
  TRect GetRect() override;
  double GetLeft() override { return anchorLeft_; }
  double GetTop() override { return anchorTop_; }
  int GetWidth() override;
  int GetHeight() override;
  void Draw(ISurface* surface, int x, int y) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;
  void Notify(int code, TAbstractObject* object) override;
  // Towards the decorated widget: the decorator's conversion, the draw
  // offset taken back, then InverseTransform.
  TPoint ScreenToLocal(TPoint point) override;
  // The decorated widget's areas only mark the cache for a rebuild.
  void AddDirtyRect(const TRect& rect) override;

  // Fills the freshly cleared cache.
  virtual void Render() = 0;
  // Moves the cache's drawing position (x, y: where the anchor lands).
  virtual void GetDrawOffset(int& /*x*/, int& /*y*/) {}
  // A point in the transform's coordinates to the decorated widget's.
  virtual void InverseTransform(int& /*x*/, int& /*y*/) {}
  // The cache must be rebuilt and the widget's area repainted.
  virtual void MarkRepaint();

  // Makes, sizes and (when marked) rebuilds the cache.
  void PrepareCacheSurface();
  bool NeedRepaint() const { return needrepaint_; }
  ISurface* Cache() const { return cache_.get(); }
  BlendMode BlendingMode() const { return static_cast<BlendMode>(blendingmode_); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The decorated widget's box size; 0 without one.
  int InnerWidth();
  int InnerHeight();
  // The decorated widget drawn alone (its box corner at 0, 0), or nothing.
  Ref<ISurface> InnerImage();
  // A surface with alpha of the cache's kind (through the engine when
  // there is one).
  Ref<ISurface> NewSurface();
  // Where the cache's corner lies relative to the anchor.
  TPoint DrawOffset();
  // Sets a geometric or visual value: a different one marks a repaint.
  template <class T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    MarkRepaint();
  }

  Ref<ISurface> cache_;
  bool needrepaint_ = true;
  int blendingmode_ = 0;
  // The size refused last (logged once, not at every frame).
  int refusedWidth_ = -1;
  int refusedHeight_ = -1;
};

// "smooth_move_widget": its anchor splits into an integer position and a
// fraction quantised to "sampling_step"; the decorated widget is drawn
// shifted by the fraction, so that slow moves glide instead of jumping.
class TSmoothMoveWidget : public TTransformWidget {
 public:
  // The table of shifted pictures ("caching") holds at most this many
  // entries and this many pixels; the least recently used goes first.
  static constexpr int kMaxSubPixelEntries = 64;
  static constexpr int64_t kMaxSubPixelCachePixels = int64_t(4) * 1024 * 1024;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  // The anchor is the integer part; the fraction lives in FracX.
  void SetAnchorLeft(double value) override;
  void SetAnchorTop(double value) override;
  int GetWidth() override;
  int GetHeight() override;
  void Render() override;
  void MarkRepaint() override;

  double FracX() const { return fracx_; }
  double FracY() const { return fracy_; }
  double SamplingStep() const { return samplingStep_; }
  bool Caching() const { return caching_; }
  int CachedPictures() const { return static_cast<int>(subpixelcache_.size()); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // floor(value) into anchor, the quantised rest into frac.
  void SplitAnchor(double value, double& anchor, double& frac);
  void SetSamplingStep(double step);
  static int CacheCountFor(double step);
  void DropSubPixelCache() { subpixelcache_.clear(); }

  double fracx_ = 0;
  double fracy_ = 0;
  double samplingStep_ = 0.25;
  bool caching_ = false;
  // round(trunc(1 / step)) fraction steps per axis; 0 with no step.
  int cachecount_ = 0;
  struct SubPixelEntry {
    int ix;
    int iy;
    Ref<ISurface> picture;
  };
  // Most recently used first.
  std::list<SubPixelEntry> subpixelcache_;
};

// "zoom_widget": the decorated widget scaled by "zoomx" × "zoomy" about its
// point ("centerx", "centery"), which stays on the anchor. Negative factors
// mirror.
class TZoomWidget : public TSmoothMoveWidget {
 public:
  // Factors nearer to 0 than this become ± this (0 becomes +).
  static constexpr double kMinZoom = 0.001;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  void GetDrawOffset(int& x, int& y) override;
  void InverseTransform(int& x, int& y) override;
  void Render() override;

  virtual void SetZoomX(double zoom);
  virtual void SetZoomY(double zoom);
  virtual void SetCenterX(double centre);
  virtual void SetCenterY(double centre);
  virtual void UpdateGeometry() {}

  double ZoomX() const { return zoomx_; }
  double ZoomY() const { return zoomy_; }
  static double ClampZoom(double zoom);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  double zoomx_ = 1;
  double zoomy_ = 1;
  double centerx_ = 0;
  double centery_ = 0;
  bool smooth_ = false;
};

// "rotate_widget": the zoomed widget turned by "angle" degrees about its
// centre point (counter-clockwise on the screen for a positive angle).
class TRotateWidget : public TZoomWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  void GetDrawOffset(int& x, int& y) override;
  void InverseTransform(int& x, int& y) override;
  void Render() override;
  void MarkRepaint() override;
  void UpdateGeometry() override;

  void SetAngle(double angle);
  double Angle() const { return angle_; }
  double Radius() const { return radius_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The square's side.
  int Side();

  double angle_ = 0;
  double radius_ = 0;
  double pivotx_ = 0;
  double pivoty_ = 0;
};

// "rotate_widget_timed": while "rotate" is set, one full turn every
// "rotationtime" ms from "startangle", the angle decreasing.
class TTimedRotateWidget : public TRotateWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  bool rotate_ = false;
  double startangle_ = 0;
  int rotationtime_ = 1000;
};

// "masked_widget": the decorated widget shown only where the image resource
// "resourcename" is not transparent.
class TMaskedSurfaceWidget : public TTransformWidget {
 public:
  void Render() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  std::string resourcename_;
};

// Base of the kinds whose box is the decorated widget's own box, grown by
// a margin: the decorated widget's anchor lands on the transform's anchor.
class TBoxTransformWidget : public TTransformWidget {
 public:
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  void GetDrawOffset(int& x, int& y) override;

 protected:
  virtual int Margin() const { return 0; }
  // Where the decorated widget's anchor lies in the cache.
  TPoint InnerOrigin();
};

// "contour_widget": the decorated widget with an outline of
// "contourthickness" pixels in "contourcolor" around its opaque pixels
// (alpha above "alphalimit"); "smooth" draws a soft outline.
class TContourWidget : public TBoxTransformWidget {
 public:
  // Thicker outlines are clamped (the smooth kernel grows with its square).
  static constexpr int kMaxThickness = 64;

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Render() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int Margin() const override { return contourthickness_; }
  void HardContour(ISurface* source);
  void SmoothContour(ISurface* source);

  bool showcontour_ = true;
  bool smooth_ = false;
  uint32_t contourcolor_ = 0;
  int contourthickness_ = 1;
  int alphalimit_ = 0;
  struct KernelCell {
    int dx;
    int dy;
    int weight;
  };
  std::vector<KernelCell> kernel_;
  int kernelThickness_ = -1;
};

// "cutsector_widget": the decorated widget with the pixels of a sector
// about ("centerx", "centery") cleared; angles in degrees, 0 pointing down
// and 90 to the right.
class TCutSectorWidget : public TBoxTransformWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Render() override;
  // Whether cache pixel (column j, row i) lies inside the sector.
  bool InSector(int j, int i) const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  double centerx_ = 0;
  double centery_ = 0;
  double startangle_ = 0;
  double endangle_ = 0;
};

// "scrollarea_widget": a "width" × "height" window onto the decorated
// widget, scrolled by "shiftleft" and "shifttop".
class TScrollAreaWidget : public TTransformWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  int GetWidth() override { return widget_ ? width_ : 0; }
  int GetHeight() override { return widget_ ? height_ : 0; }
  void InverseTransform(int& x, int& y) override;
  void Render() override;
  virtual void SetWidth(int width);
  virtual void SetHeight(int height);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  int width_ = 0;
  int height_ = 0;
  int shiftleft_ = 0;
  int shifttop_ = 0;
};

// "mask_widget": the decorated widget shown through a mask of its own size
// that starts opaque and can be filled with a level or have other widgets'
// shapes cut out of it.
class TMaskWidget : public TBoxTransformWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Render() override;
  void MarkRepaint() override;
  void Notify(int code, TAbstractObject* object) override;

  ISurface* Mask() const { return mask_.get(); }
  void FillMask(int level);
  // Clears the mask where other lies on the screen: under its opaque
  // pixels (alpha above "alphalimit"), or under its whole box.
  void SubtractFromMask(IWidget* other, bool wholeBox);

 protected:
  // Makes the mask (opaque white) when there is none.
  void EnsureMask();
  // Every mask pixel white with that alpha.
  void FillPixels(int level);

  Ref<ISurface> mask_;
  int alphalimit_ = 0;
};

}  // namespace kalio
