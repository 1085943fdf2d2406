// Loading, saving and editing path graphs and spot collections.
#include "game/defs/path_graph.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/hier_storage.h"
#include "framework/log_capture.h"

namespace kalio {
namespace {

// A text that does not parse leaves the graph empty instead of loading from a null node.
Ref<TPathGraph> LoadGraph(const std::string& xml) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  Ref<TPathGraph> graph = CreateWithParams<TPathGraph>();
  if (node) graph->Load(node.get());
  return graph;
}

// Writes any persistable object under a new root with the given tag and returns the XML.
std::string SaveXml(IStoragePersist* object, const std::string& tag) {
  Ref<IHierStorageRoot> root = CreateRootStorage(tag);
  object->Save(root->Root().get());
  return root->Root()->GetXml();
}

// "name:length,..." of a spot's edge list, in order.
std::string Edges(const Ref<TPathGraph>& graph, const std::string& spot) {
  std::string out;
  // Each edge is a named parameter: the name is the neighbour spot, the value the rounded length.
  Ref<IParamCollection> edges = graph->FindSpot(spot)->GetEdges();
  for (int i = 0; i < edges->Count(); ++i)
    out += (i ? "," : "") + edges->ParamAt(i)->GetName() + ":" + edges->ParamAt(i)->GetValue().AsString();
  return out;
}

// Names differ in case (B and b, D and d), d has a posx that is no number, one segment names an
// unknown spot and the d-a segment appears twice.
const char* kGraph = R"(<worker_paths><spots>
    <spot name="a" posx="0" posy="0"/><spot name="B" posx="3" posy="4" z="2"/>
    <spot name="c" posx="11" posy="1"/><spot name="d" posx="x" posy="7"/></spots><segments>
    <segment from="a" to="B"/><segment from="c" to="a"/><segment from="B" to="c"/>
    <segment from="d" to="nowhere"/><segment from="D" to="a"/></segments></worker_paths>)";

TEST(PathGraph, LoadsSpotsAndBothEndsOfEverySegment) {
  testing_support::LogCapture log;
  Ref<TPathGraph> graph = LoadGraph(kGraph);
  ASSERT_EQ(graph->Count(), 4);
  // Spot lookup ignores case: "b" finds B.
  EXPECT_EQ(graph->FindSpot("b")->GetZ(), 2);
  // "x" is not a number.
  EXPECT_EQ(graph->FindSpot("d")->GetX(), 0);
  // Lengths rounded, on both sides; a segment may spell a name in another
  // letter case, the edge keeps the spot's own spelling.
  EXPECT_EQ(Edges(graph, "a"), "B:5,c:11,d:7");
  // B-c runs from (3,4) to (11,1): sqrt(64+9) is about 8.54, rounded to 9; a-c is sqrt(121+1),
  // about 11.05, rounded to 11.
  EXPECT_EQ(Edges(graph, "B"), "a:5,c:9");
  EXPECT_EQ(Edges(graph, "d"), "a:7");
  // The bad segment adds no edge and is kept as "from-to" text.
  EXPECT_EQ(graph->GetUnknownSegments(), std::vector<std::string>{"d-nowhere"});
  // Only the unknown spot is logged; the posx that is no number and the D spelling give no error.
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0],
            "[ERROR] TPathGraph.Load: segment from=[d] to=[nowhere] Err = no spot named [nowhere]");
}

TEST(PathGraph, SavesEachSegmentOnceFromTheLowerName) {
  Ref<TPathGraph> graph = LoadGraph(kGraph);
  const std::string saved = SaveXml(graph.get(), "worker_paths");
  // Each pair is written once with the lower name as from; "B" sorts before "a" since upper-case
  // letters come first in byte order.
  EXPECT_NE(saved.find(R"(<segment from="B" to="a"/>)"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<segment from="B" to="c"/>)"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<segment from="a" to="c"/>)"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<segment from="a" to="d"/>)"), std::string::npos) << saved;
  size_t segments = 0;
  for (size_t at = saved.find("<segment "); at != std::string::npos; at = saved.find("<segment ", at + 1))
    ++segments;
  // Four, not five: the d-a segment written twice in the file, as d and as D, gave one edge.
  EXPECT_EQ(segments, 4u) << saved;
  Ref<TPathGraph> again = LoadGraph(saved);
  EXPECT_EQ(SaveXml(again.get(), "worker_paths"), saved);
  // The segments come back grouped by their lower end, in spot order.
  EXPECT_EQ(Edges(again, "a"), "c:11,d:7,B:5");
}

TEST(PathGraph, DeletingASpotTakesItOutOfItsNeighbours) {
  Ref<TPathGraph> graph = LoadGraph(kGraph);
  // Delete by name ignores case and also takes c out of a's and B's edge lists.
  EXPECT_TRUE(graph->Delete(Value("C")));
  EXPECT_FALSE(graph->Exists("c"));
  EXPECT_EQ(Edges(graph, "a"), "B:5,d:7");
  EXPECT_EQ(Edges(graph, "B"), "a:5");
  // Delete by index: 0 is a, the first spot, so B is left with no edges.
  EXPECT_TRUE(graph->Delete(Value(0)));
  EXPECT_EQ(Edges(graph, "B"), "");
}

TEST(PathGraph, RecomputedLengthsFollowMovedSpots) {
  Ref<TPathGraph> graph = LoadGraph(kGraph);
  // Moving B to (30,40) changes no length until RecomputeLengths; then a-B is 50, and B-c, from
  // (30,40) to (11,1), is sqrt(361+1521), about 43.4, rounded to 43.
  graph->FindSpot("B")->SetAll("B", 30, 40, 0);
  graph->RecomputeLengths();
  EXPECT_EQ(Edges(graph, "a"), "B:50,c:11,d:7");
  EXPECT_EQ(Edges(graph, "B"), "a:50,c:43");
  // AddSegment refuses a segment from a spot to itself and one to an unknown spot.
  EXPECT_FALSE(graph->AddSegment("a", "a"));
  EXPECT_FALSE(graph->AddSegment("a", "nowhere"));
}

TEST(SpotCollection, KeepsInsertionOrderAndRefusesTakenNames) {
  Ref<TSpotCollection> spots = CreateWithParams<TSpotCollection>();
  Ref<IHierStorage> node = CreateStorageFromUTF8(
      R"(<spots><spot name="door" posx="5" posy="6" z="1"/><spot name="seat" posx="-7" posy="8"/></spots>)");
  spots->Load(node.get());
  Ref<TSpot> cash = CreateWithParams<TSpot>();
  cash->SetAll("cash", 1, 2, 3);
  // Position 1 puts cash between door and seat rather than at the end.
  EXPECT_TRUE(spots->AddSpot(cash, 1));
  Ref<TSpot> again = CreateWithParams<TSpot>();
  again->SetAll("DOOR", 0, 0, 0);
  // DOOR is taken by door in another letter case, so the add fails and Count stays 3.
  EXPECT_FALSE(spots->AddSpot(again));
  ASSERT_EQ(spots->Count(), 3);
  EXPECT_EQ(spots->GetSpot(Value(1))->GetName(), "cash");
  EXPECT_EQ(spots->GetSpot(Value("SEAT"))->GetX(), -7);
  // Save writes z for each spot, 0 where the file gave none.
  EXPECT_EQ(SaveXml(spots.get(), "spots"),
            R"(<spots><spot name="door" posx="5" posy="6" z="1"/><spot name="cash" posx="1" posy="2" z="3"/>)"
            R"(<spot name="seat" posx="-7" posy="8" z="0"/></spots>)");
}

}  // namespace
}  // namespace kalio
