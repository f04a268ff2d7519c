// DXF drawings in text form, read through dxflib. The file's group pairs are
// checked and cleaned before the library sees them: only the entities drawn
// here pass, every number must be one, names are cut short, and the vertex,
// knot and point counts by which the library sizes its arrays are counted
// anew from the pairs that follow. The library then hands out the entities of
// the ENTITIES section and of the blocks; inserts are expanded with their
// placement, scale, rotation and arrays, nested up to a fixed depth.
// TEXT, MTEXT, HATCH, DIMENSION and the rest are passed over, and so is what
// the CAD program does not show in the model: paper space and the layers
// switched off or frozen.

#include "korsbeld/DrawingFile.h"
#include "korsbeld/DxfGeometry.h"
#include "korsbeld/Reasons.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>

namespace korsbeld {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kMaxInsertDepth = 16;
// The most copies of blocks one drawing places, arrays included.
constexpr int kMaxInsertCopies = 200'000;
constexpr size_t kMaxNameLength = 255;

struct Pair {
    int code;
    std::string_view value;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseDouble(std::string_view s, double& v)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ParseInt(std::string_view s, int& v)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// ---------------------------------------------------------------------------
// Cleaning the pairs for the library

// The entities drawn, with the codes each must have to be drawn at all.
struct EntityRule {
    std::string_view type;
    std::initializer_list<int> required;
};
const EntityRule kEntityRules[] = {
    {"LINE", {10, 20, 11, 21}},  {"POINT", {10, 20}},    {"CIRCLE", {10, 20, 40}},
    {"ARC", {10, 20, 40, 50, 51}}, {"ELLIPSE", {10, 20, 11, 21, 40}},
    {"LWPOLYLINE", {}},          {"POLYLINE", {}},       {"VERTEX", {10, 20}},
    {"SEQEND", {}},              {"SPLINE", {}},         {"INSERT", {2}},
};

const EntityRule* RuleOf(std::string_view type)
{
    for (const EntityRule& r : kEntityRules)
        if (r.type == type)
            return &r;
    return nullptr;
}

bool NumericCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 70 && code <= 79) || (code >= 90 && code <= 99) ||
           (code >= 210 && code <= 239);
}
bool NameCode(int code) { return code == 2 || code == 8; } // block and layer names
bool KeptCode(int code) { return NameCode(code) || NumericCode(code); }

// Codes holding counts the library allocates by; they are written anew.
bool CountCode(std::string_view type, int code)
{
    return (type == "LWPOLYLINE" && code == 90) || (type == "SPLINE" && (code == 72 || code == 73 || code == 74));
}

int IntValue(const std::vector<Pair>& pairs, int code)
{
    int v = 0;
    for (const Pair& p : pairs)
        if (p.code == code && ParseInt(p.value, v))
            return v;
    return 0;
}

// A name as the library may take it: short, one line of printable bytes.
std::string CleanName(std::string_view value)
{
    std::string name;
    for (const char c : value.substr(0, kMaxNameLength))
        if (static_cast<unsigned char>(c) >= 0x20)
            name += c;
    return name;
}

// Names as the file compares them, whatever their case.
std::string Key(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// The layers whose geometry the CAD program does not show: switched off (a
// negative colour) or frozen (flag 1). A block inserted on a frozen layer is
// not shown at all; one inserted on a layer that is off loses what it draws
// on layer 0, which takes the layer of the insert.
struct Layers {
    std::set<std::string> hidden, frozen;
};

class Cleaner {
public:
    // The pairs of one record (from a code 0 to the next) in clean form, or
    // nothing when the record is not drawn or is damaged.
    void Record(std::string_view type, const std::vector<Pair>& pairs)
    {
        if (type == "SECTION") {
            const std::string_view name = pairs.empty() || pairs.front().code != 2 ? "" : pairs.front().value;
            section_ = name;
            if (InDrawnSection()) {
                Emit(0, "SECTION");
                Emit(2, std::string(name));
            }
            return;
        }
        if (type == "ENDSEC") {
            if (InDrawnSection())
                Emit(0, "ENDSEC");
            section_.clear();
            polylineOpen_ = skippingPolyline_ = false;
            return;
        }
        if (section_ == "TABLES" && type == "LAYER") {
            Layer(pairs);
            return;
        }
        if (!InDrawnSection())
            return;
        if (section_ == "BLOCKS" && (type == "BLOCK" || type == "ENDBLK")) {
            polylineOpen_ = skippingPolyline_ = false;
            Emit(0, std::string(type));
            if (type == "BLOCK")
                EmitKept(pairs, {2, 10, 20, 30, 70});
            return;
        }
        const EntityRule* rule = RuleOf(type);
        const bool vertexLike = type == "VERTEX" || type == "SEQEND";
        if (!vertexLike)
            polylineOpen_ = skippingPolyline_ = false;
        if (!rule || !Valid(*rule, pairs) || IntValue(pairs, 67) == 1) // 67 = 1: paper space
            return;
        if (type == "POLYLINE") {
            // Polygon and polyface meshes are surfaces, not outlines.
            skippingPolyline_ = (IntValue(pairs, 70) & (16 | 64)) != 0;
            polylineOpen_ = !skippingPolyline_;
            if (skippingPolyline_)
                return;
        } else if (vertexLike) {
            if (!polylineOpen_)
                return;
            // Spline frame points lie off the curve that the fitted vertices draw.
            if (type == "VERTEX" && (IntValue(pairs, 70) & 16))
                return;
            if (type == "SEQEND")
                polylineOpen_ = false;
        }
        Emit(0, std::string(type));
        if (type == "LWPOLYLINE")
            Emit(90, std::to_string(Count(pairs, 10)));
        if (type == "SPLINE") {
            Emit(72, std::to_string(Count(pairs, 40)));
            Emit(73, std::to_string(Count(pairs, 10)));
            Emit(74, std::to_string(Count(pairs, 11)));
        }
        for (const Pair& p : pairs)
            if (KeptCode(p.code) && !CountCode(type, p.code))
                Emit(p.code, NameCode(p.code) ? CleanName(p.value) : Number(p.value));
    }

    std::string Finish()
    {
        Emit(0, "EOF");
        return std::move(text_);
    }
    size_t Values() const { return values_; }
    const Layers& HiddenLayers() const { return layers_; }

private:
    void Layer(const std::vector<Pair>& pairs)
    {
        const auto name = std::find_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.code == 2; });
        if (name == pairs.end())
            return;
        const std::string key = Key(CleanName(name->value));
        const bool frozen = (IntValue(pairs, 70) & 1) != 0;
        if (frozen)
            layers_.frozen.insert(key);
        if (frozen || IntValue(pairs, 62) < 0)
            layers_.hidden.insert(key);
    }

    bool InDrawnSection() const { return section_ == "ENTITIES" || section_ == "BLOCKS"; }

    static size_t Count(const std::vector<Pair>& pairs, int code)
    {
        return static_cast<size_t>(std::count_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.code == code; }));
    }

    // Every number a number, every required code present.
    static bool Valid(const EntityRule& rule, const std::vector<Pair>& pairs)
    {
        for (const Pair& p : pairs) {
            double v = 0;
            if (NumericCode(p.code) && !ParseDouble(p.value, v))
                return false;
        }
        for (const int code : rule.required)
            if (std::none_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.code == code; }))
                return false;
        return true;
    }

    void EmitKept(const std::vector<Pair>& pairs, std::initializer_list<int> codes)
    {
        for (const Pair& p : pairs) {
            double v = 0;
            if (std::find(codes.begin(), codes.end(), p.code) == codes.end())
                continue;
            if (p.code == 2)
                Emit(2, CleanName(p.value));
            else if (ParseDouble(p.value, v))
                Emit(p.code, Number(p.value));
        }
    }

    // A checked number written anew, short whatever the file wrote.
    static std::string Number(std::string_view value)
    {
        double v = 0;
        ParseDouble(value, v);
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, r.ptr);
    }

    void Emit(int code, const std::string& value)
    {
        text_ += std::to_string(code);
        text_ += '\n';
        text_ += value;
        text_ += '\n';
        ++values_;
    }

    std::string section_;
    bool polylineOpen_ = false;
    bool skippingPolyline_ = false;
    std::string text_;
    size_t values_ = 0;
    Layers layers_;
};

// ---------------------------------------------------------------------------
// What the library hands out, kept until the inserts are expanded

struct Entity {
    enum Kind { Line, Point, Circle, Arc, Ellipse, Polyline, Spline, Insert } kind = Line;
    bool mirrored = false; // extrusion (0, 0, -1): the object coordinate system is mirrored in X
    double v[9] = {};      // the kind's numbers, see Collector
    int flags = 0;
    std::string layer;                // its name as Key gives it
    std::vector<Vertex> vertices;     // polyline vertices; spline control points (x, y, weight)
    std::vector<Vertex> fitPoints;    // spline fit points
    std::vector<double> knots;        // spline knots
    std::string block;                // insert
};

struct Block {
    double baseX = 0, baseY = 0;
    std::vector<Entity> entities;
};

class Collector : public DL_CreationAdapter {
public:
    std::vector<Entity> model;
    std::map<std::string, Block> blocks;

    void addBlock(const DL_BlockData& d) override
    {
        Block& b = blocks[Key(d.name)];
        b = Block{d.bpx, d.bpy, {}};
        target_ = &b.entities;
    }
    void endBlock() override { target_ = &model; }

    void addLine(const DL_LineData& d) override { Add(Entity::Line, {d.x1, d.y1, d.x2, d.y2}); }
    void addPoint(const DL_PointData& d) override { Add(Entity::Point, {d.x, d.y}); }
    void addCircle(const DL_CircleData& d) override { Add(Entity::Circle, {d.cx, d.cy, d.radius}); }
    void addArc(const DL_ArcData& d) override { Add(Entity::Arc, {d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
    void addEllipse(const DL_EllipseData& d) override
    {
        Add(Entity::Ellipse, {d.cx, d.cy, d.mx, d.my, d.ratio, d.angle1, d.angle2});
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        Add(Entity::Polyline, {});
        target_->back().flags = d.flags;
        open_ = target_->size();
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (Entity* e = Open(Entity::Polyline))
            e->vertices.push_back(Vertex{d.x, d.y, d.bulge});
    }
    void addSpline(const DL_SplineData& d) override
    {
        Add(Entity::Spline, {static_cast<double>(d.degree)});
        target_->back().flags = d.flags;
        open_ = target_->size();
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        if (Entity* e = Open(Entity::Spline))
            e->vertices.push_back(Vertex{d.x, d.y, d.w});
    }
    void addFitPoint(const DL_FitPointData& d) override
    {
        if (Entity* e = Open(Entity::Spline))
            e->fitPoints.push_back(Vertex{d.x, d.y, 1.0});
    }
    void addKnot(const DL_KnotData& d) override
    {
        if (Entity* e = Open(Entity::Spline))
            e->knots.push_back(d.k);
    }
    void addInsert(const DL_InsertData& d) override
    {
        Add(Entity::Insert, {d.ipx, d.ipy, d.sx, d.sy, d.angle, static_cast<double>(d.cols),
                             static_cast<double>(d.rows), d.colSp, d.rowSp});
        target_->back().block = Key(d.name);
    }
    void endEntity() override { open_ = 0; }
    void endSequence() override { open_ = 0; }

private:
    void Add(Entity::Kind kind, std::initializer_list<double> values)
    {
        Entity e;
        e.kind = kind;
        std::copy(values.begin(), values.end(), e.v);
        e.mirrored = getExtrusion()->getDirection()[2] < 0.0;
        e.layer = Key(getAttributes().getLayer());
        if (e.layer.empty())
            e.layer = "0";
        target_->push_back(std::move(e));
        open_ = 0;
    }
    Entity* Open(Entity::Kind kind)
    {
        if (open_ == 0 || open_ > target_->size() || (*target_)[open_ - 1].kind != kind)
            return nullptr;
        return &(*target_)[open_ - 1];
    }

    std::vector<Entity>* target_ = &model;
    size_t open_ = 0; // 1 + index of the polyline or spline taking vertices, 0 for none
};

// ---------------------------------------------------------------------------
// Expanding the drawing into objects

class Expander {
public:
    Expander(const std::map<std::string, Block>& blocks, const Layers& layers, int splineLines,
             std::vector<DrawingObject>& out)
        : blocks_(blocks), layers_(layers), splineLines_(splineLines), out_(out)
    {
    }

    // False when the drawing gives more objects than allowed. insertLayer:
    // the layer of the insert placing these entities, empty in the model.
    bool Entities(const std::vector<Entity>& entities, const Affine& m, int depth, const std::string& insertLayer)
    {
        for (const Entity& e : entities) {
            const std::string& layer = e.layer == "0" && !insertLayer.empty() ? insertLayer : e.layer;
            if (layers_.frozen.contains(layer) || (e.kind != Entity::Insert && layers_.hidden.contains(layer)))
                continue;
            if (!One(e, m, depth, layer))
                return false;
            if (out_.size() > kMaxObjects)
                return false;
        }
        return true;
    }

private:
    bool One(const Entity& e, const Affine& m, int depth, const std::string& layer)
    {
        // Entities of the object coordinate system take its mirror; lines,
        // points, ellipses and splines are stored in world coordinates.
        const Affine ocs = e.mirrored ? m * Affine::MirrorX() : m;
        const double* v = e.v;
        switch (e.kind) {
        case Entity::Line:
            EmitObject(LineObject(v[0], v[1], v[2], v[3]), m, out_);
            break;
        case Entity::Point: {
            DrawingObject o;
            o.kind = KindPoint;
            o.x1 = v[0];
            o.y1 = v[1];
            EmitObject(o, m, out_);
            break;
        }
        case Entity::Circle:
            if (v[2] > 0) {
                DrawingObject o;
                o.kind = KindCircle;
                o.cx = v[0];
                o.cy = v[1];
                o.radius = v[2];
                EmitObject(o, ocs, out_);
            }
            break;
        case Entity::Arc:
            if (v[2] > 0) {
                DrawingObject o;
                o.kind = KindArc;
                o.cx = v[0];
                o.cy = v[1];
                o.radius = v[2];
                o.startAngle = std::fmod(v[3], 360.0) * kDegree;
                o.endAngle = std::fmod(v[4], 360.0) * kDegree;
                // A whole circle as equal angles, however the file rounded its end.
                if (SweepUp(o.startAngle, o.endAngle) == kTurn)
                    o.endAngle = o.startAngle;
                EmitObject(o, ocs, out_);
            }
            break;
        case Entity::Ellipse:
            Ellipse(e, m);
            break;
        case Entity::Polyline:
            // A 3D polyline is stored in world coordinates and drawn projected.
            PolylineObjects(e.vertices, (e.flags & 1) != 0, (e.flags & 8) ? m : ocs, out_);
            break;
        case Entity::Spline:
            Spline(e, m);
            break;
        case Entity::Insert:
            return Insert(e, ocs, depth, layer);
        }
        return true;
    }

    void Ellipse(const Entity& e, const Affine& m)
    {
        const double* v = e.v;
        const double ratio = v[4];
        if (!(ratio > 0 && ratio <= 1) || std::hypot(v[2], v[3]) <= 0)
            return;
        DrawingObject o;
        o.kind = KindEllipse;
        o.cx = v[0];
        o.cy = v[1];
        o.majorX = v[2];
        o.majorY = v[3];
        // Seen from the other side of the plane the ellipse runs the other way round.
        o.ratio = e.mirrored ? -ratio : ratio;
        o.startParam = std::fmod(v[5], kTurn);
        o.endParam = o.startParam + SweepUp(v[5], v[6]);
        EmitObject(o, m, out_);
    }

    void Spline(const Entity& e, const Affine& m)
    {
        const std::vector<Vertex> points =
            e.vertices.size() >= 2 ? SplineFromControlPoints(static_cast<int>(e.v[0]), e.vertices, e.knots, splineLines_)
                                   : SplineThroughFitPoints(e.fitPoints, splineLines_);
        for (size_t i = 1; i < points.size() && out_.size() <= kMaxObjects; ++i)
            EmitObject(LineObject(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y), m, out_);
    }

    bool Insert(const Entity& e, const Affine& ocs, int depth, const std::string& layer)
    {
        const auto found = blocks_.find(e.block);
        if (found == blocks_.end() || depth >= kMaxInsertDepth)
            return true;
        const Block& block = found->second;
        const double* v = e.v;
        const double sx = v[2] == 0 ? 1.0 : v[2], sy = v[3] == 0 ? 1.0 : v[3];
        const Affine rotation = Affine::Rotation(v[4] * kDegree);
        const Affine placement = Affine::Scale(sx, sy) * Affine::Translation(-block.baseX, -block.baseY);
        const int cols = std::clamp(static_cast<int>(v[5]), 1, kMaxInsertCopies);
        const int rows = std::clamp(static_cast<int>(v[6]), 1, kMaxInsertCopies / cols);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // Blocks that insert themselves or each other many times end here too.
                if (++expansions_ > kMaxInsertCopies)
                    return false;
                // Array copies step along the insert's own turned axes.
                const Affine at = Affine::Translation(v[0], v[1]) * rotation * Affine::Translation(c * v[7], r * v[8]);
                if (!Entities(block.entities, ocs * at * placement, depth + 1, layer))
                    return false;
            }
        }
        return true;
    }

    const std::map<std::string, Block>& blocks_;
    const Layers& layers_;
    int splineLines_;
    std::vector<DrawingObject>& out_;
    int expansions_ = 0;
};

std::vector<Pair> SplitPairs(std::string_view bytes, std::string& error)
{
    std::vector<Pair> pairs;
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= bytes.size())
            return false;
        const size_t end = bytes.find('\n', pos);
        line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        return true;
    };
    std::string_view codeLine, valueLine;
    while (nextLine(codeLine)) {
        if (Trim(codeLine).empty() && pos >= bytes.size())
            break;
        int code = 0;
        if (!ParseInt(codeLine, code) || !nextLine(valueLine)) {
            error = korsbeld::reason::kDxfNotText;
            return {};
        }
        pairs.push_back(Pair{code, Trim(valueLine)});
    }
    return pairs;
}

} // namespace

bool ReadDxf(std::string_view bytes, std::vector<DrawingObject>& objects, std::string& error, int splineLinesPerSpan)
{
    objects.clear();
    error.clear();
    if (bytes.size() >= 22 && bytes.substr(0, 22) == "AutoCAD Binary DXF\r\n\x1a")
        bytes = {}; // falls through to the message below
    const std::vector<Pair> pairs = SplitPairs(bytes, error);
    if (!error.empty())
        return false;

    Cleaner cleaner;
    bool sawSection = false;
    for (size_t i = 0; i < pairs.size();) {
        if (pairs[i].code != 0) {
            ++i;
            continue;
        }
        const std::string_view type = pairs[i].value;
        if (type == "EOF")
            break;
        size_t end = i + 1;
        while (end < pairs.size() && pairs[end].code != 0)
            ++end;
        sawSection = sawSection || type == "SECTION";
        cleaner.Record(type, std::vector<Pair>(pairs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                               pairs.begin() + static_cast<std::ptrdiff_t>(end)));
        i = end;
    }
    if (!sawSection) {
        error = korsbeld::reason::kDxfNoSection;
        return false;
    }
    if (cleaner.Values() > 4 * kMaxObjects) {
        error = korsbeld::reason::kDxfTooManyObjects;
        return false;
    }

    Collector collector;
    {
        std::istringstream stream(cleaner.Finish());
        DL_Dxf dxf;
        dxf.in(stream, &collector);
    }
    Expander expander(collector.blocks, cleaner.HiddenLayers(), std::clamp(splineLinesPerSpan, 1, 1000), objects);
    if (!expander.Entities(collector.model, Affine{}, 0, "")) {
        objects.clear();
        error = korsbeld::reason::kDxfTooManyObjects;
        return false;
    }
    return true;
}

} // namespace korsbeld
