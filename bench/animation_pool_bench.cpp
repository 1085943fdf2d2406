// A client's service animation as a station shows it: taken from the
// board's pool and given back when the service ends (arg 0), beside the
// peer the pool replaces, the same widget made from its template every time
// (arg 1). The template is a group of a few pictures, as such animations
// are.
#include <benchmark/benchmark.h>

#include <string>

#include "game/stations/animation_pool.h"

namespace kalio {
namespace {

const char* kPools = R"(<animation_pools><animation_pool name="ClientService"><properties>
    <param name="client_type" value="no"/><param name="service" value="yes"/></properties><widgetfactories>
    <widgetfactory type="WidgetFactory" name="makeup"><widgetstring><widget type="group_widget" name="anim"
        visible="yes"><widgets>
      <widget type="rect_widget" name="body" visible="yes" width="60" height="120" color="$FF806040"/>
      <widget type="rect_widget" name="head" visible="yes" width="30" height="30" color="$FFC0A080"/>
      <widget type="rect_widget" name="hands" visible="yes" width="50" height="10" color="$FFC0A080"/>
      <widget type="rect_widget" name="brush" visible="yes" width="4" height="20" color="$FF202020"/>
    </widgets></widget></widgetstring></widgetfactory></widgetfactories></animation_pool></animation_pools>)";

const char* kKey = "\\type=ClientService\\client_type=lady\\service=makeup";

void BM_AnimationPool(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  Ref<TAnimationPoolCollection> pools = CreateWithParams<TAnimationPoolCollection>();
  LoadObject(pools.get(), CreateStorageFromUTF8(kPools).get());
  Ref<IWidgetFactory> factory = pools->GetPool("ClientService")->FindTemplate(kKey);
  for (auto _ : state) {
    if (fresh) {
      Ref<IWidget> widget = factory->CreateWidget(nullptr);
      benchmark::DoNotOptimize(widget.get());
    } else {
      Ref<IWidget> widget = pools->TakeFromPool(kKey);
      benchmark::DoNotOptimize(widget.get());
      pools->ReturnToPool(widget, kKey);
    }
  }
}
BENCHMARK(BM_AnimationPool)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalio
