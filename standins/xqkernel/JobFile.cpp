/*
 * Turns the inputs of a job into JSON text and back, and writes the result of an operation as
 * JSON. The writers build a picojson tree from small conversion helpers and serialize it. The
 * reader walks the parsed tree through checking helpers, which carry a path such as
 * "contours[0].segments[2]" so that a JobFileError can name the faulty place. A JobInputs is
 * returned only once the whole text has been accepted. Writer and reader have to change together,
 * since the keys and the order of numbers in a segment are agreed on here alone.
 */
#include "standins/xqkernel/JobFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <picojson.h>

#include "base/CodePage.h"
#include "platform/os/FileSystem.h"

namespace xqk {

namespace {

using Object = picojson::object;
using Array = picojson::array;

// Written by writeJobText and the one number readJobText accepts. Raising it makes every file
// written before unreadable, unless the reader learns to take both.
constexpr int kJobFormat = 1;

// JSON has no literal for these values, and picojson throws when given one as a number. They
// become texts that toReal turns back.
picojson::value real(double d) {
    if (std::isnan(d))
        return picojson::value("nan");
    if (std::isinf(d))
        return picojson::value(d > 0 ? "inf" : "-inf");
    return picojson::value(d);
}

// picojson keeps numbers as doubles, which hold every 32-bit int exactly.
picojson::value integer(int i) { return picojson::value(static_cast<double>(i)); }

picojson::value vector(const Vector3D& v) { return picojson::value(Array{real(v.x), real(v.y), real(v.z)}); }

// Reading: every failure names where it happened.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw JobFileError(where + ": " + what);
}

// Besides numbers, takes exactly the three texts that real writes; "NaN" or "1.5" as text is
// refused. No return is needed at the end because fail always throws.
double toReal(const picojson::value& v, const std::string& where) {
    if (v.is<double>())
        return v.get<double>();
    if (v.is<std::string>()) {
        const std::string& s = v.get<std::string>();
        if (s == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "inf")
            return std::numeric_limits<double>::infinity();
        if (s == "-inf")
            return -std::numeric_limits<double>::infinity();
    }
    fail(where, "a number was expected");
}

int toInt(const picojson::value& v, const std::string& where) {
    if (!v.is<double>())
        fail(where, "an integer was expected");
    double d = v.get<double>();
    // The range is checked before the cast, because casting a double that does not fit an int is
    // undefined. 3.0 gives 3, while 3.5 and 3e9 are refused.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(where, "an integer was expected");
    return static_cast<int>(d);
}

// The reference points into the parsed tree, as do those of toObject and field, so the tree has to
// outlive every use of it.
const Array& toArray(const picojson::value& v, const std::string& where) {
    if (!v.is<Array>())
        fail(where, "a list was expected");
    return v.get<Array>();
}

const Object& toObject(const picojson::value& v, const std::string& where) {
    if (!v.is<Object>())
        fail(where, "an object was expected");
    return v.get<Object>();
}

// For required entries: a missing name is an error, while list lets it pass.
const picojson::value& field(const Object& o, const char* name, const std::string& where) {
    auto it = o.find(name);
    if (it == o.end())
        fail(where, std::string("\"") + name + "\" is missing");
    return it->second;
}

// An optional list: absent reads as empty.
const Array& list(const Object& o, const char* name, const std::string& where) {
    // Static, because a reference to it is returned. An entry that is present but not a list, null
    // included, is still refused.
    static const Array kEmpty;
    auto it = o.find(name);
    return it == o.end() ? kEmpty : toArray(it->second, where + "." + name);
}

Vector3D toVector(const picojson::value& v, const std::string& where) {
    const Array& a = toArray(v, where);
    if (a.size() != 3)
        fail(where, "three numbers were expected");
    return Vector3D(toReal(a[0], where), toReal(a[1], where), toReal(a[2], where));
}

// Builds the place names for errors: at("points", 2) gives "points[2]".
std::string at(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

}  // namespace

// picojson objects are ordered maps, so keys come out sorted by name and not in the order they are
// set here.
std::string writeJobText(const JobInputs& job) {
    Object root;
    root["kernelJob"] = integer(kJobFormat);
    root["strategy"] = integer(job.strategy);
    root["name"] = picojson::value(job.name);

    Array parameters;
    for (const auto& [number, value] : job.parameters.values()) {
        Object p;
        p["number"] = integer(number);
        // There is no default: a new kind needs a case here and a branch in readJobText. An entry
        // written without "kind" and "value" would be refused on reading.
        switch (value.kind) {
            case ParameterKind::kInt:
                p["kind"] = picojson::value("int");
                p["value"] = integer(value.integer);
                break;
            case ParameterKind::kDouble:
                p["kind"] = picojson::value("double");
                p["value"] = real(value.real);
                break;
            case ParameterKind::kPoint:
                p["kind"] = picojson::value("point");
                p["value"] = vector(value.point);
                break;
        }
        parameters.emplace_back(std::move(p));
    }
    root["parameters"] = picojson::value(std::move(parameters));

    Array points;
    // One entry per number holds all its points in order; readJobText hands them back to setPoint
    // one at a time in that same order.
    for (const auto& [number, list] : job.parameters.pointLists()) {
        Array values;
        for (const Vector3D& v : list)
            values.push_back(vector(v));
        Object p;
        p["number"] = integer(number);
        p["values"] = picojson::value(std::move(values));
        points.emplace_back(std::move(p));
    }
    root["points"] = picojson::value(std::move(points));

    Array levels;
    for (double z : job.parameters.zLevels())
        levels.push_back(real(z));
    root["zLevels"] = picojson::value(std::move(levels));

    Array holder;
    for (const HolderSection& h : job.holder) {
        Object o;
        o["height"] = real(h.height);
        o["endRadius"] = real(h.endRadius);
        o["startRadius"] = real(h.startRadius);
        o["kind"] = integer(h.kind);
        holder.emplace_back(std::move(o));
    }
    root["holder"] = picojson::value(std::move(holder));

    Array contours;
    for (const InputContour& c : job.contours) {
        Array segments;
        // The seven numbers go by position: type, then the end point, then the centre. readJobText
        // relies on this order.
        for (const cam::Move& m : c.moves)
            segments.emplace_back(Array{integer(m.type), real(m.end.x), real(m.end.y), real(m.end.z),
                                        real(m.centre.x), real(m.centre.y), real(m.centre.z)});
        Object o;
        o["type"] = integer(c.type);
        o["tolerance"] = real(c.tolerance);
        o["segments"] = picojson::value(std::move(segments));
        contours.emplace_back(std::move(o));
    }
    root["contours"] = picojson::value(std::move(contours));

    Array surfaces;
    for (const SurfaceInput& s : job.surfaces) {
        Object o;
        o["type"] = integer(s.type);
        o["path"] = picojson::value(toUTF8(s.path));
        surfaces.emplace_back(std::move(o));
    }
    root["surfaces"] = picojson::value(std::move(surfaces));
    return picojson::value(std::move(root)).serialize(true);
}

std::string writeOutputText(Operation& operation) {
    Object root;
    root["status"] = integer(operation.status());
    Array passes;
    for (size_t i = 0; i < operation.passCount(); ++i) {
        // A pass that cannot be fetched is left out, so later ones move up: if pass 1 of 3 fails,
        // pass 2 stands at index 1 in the file.
        XQPass pass{};
        if (!operation.pass(i, pass))
            continue;
        Array segments;
        for (uint32_t j = 0; j < pass.count; ++j) {
            const XQSegment& s = pass.segments[j];
            segments.emplace_back(
                Array{integer(s.type), real(s.x), real(s.y), real(s.z), real(s.xd), real(s.yd), real(s.zd)});
        }
        Object o;
        o["kind"] = integer(pass.kind);
        o["segments"] = picojson::value(std::move(segments));
        passes.emplace_back(std::move(o));
    }
    root["passes"] = picojson::value(std::move(passes));
    Array errors;
    Array warnings;
    std::string text;
    // Each call moves on to the next message and false ends the loop. The messages are used up by
    // this, so a second call would not list them again.
    while (operation.nextError(text))
        errors.emplace_back(text);
    while (operation.nextWarning(text))
        warnings.emplace_back(text);
    root["errors"] = picojson::value(std::move(errors));
    root["warnings"] = picojson::value(std::move(warnings));
    return picojson::value(std::move(root)).serialize(true);
}

bool saveJobFile(const JobInputs& job, const std::u16string& path) {
    try {
        // Written beside the target under a name of its own and renamed over
        // it: a failure at any step leaves the target as it was.
        return platform::replaceFile(toUTF8(path), writeJobText(job), 0644) == 0;
    } catch (...) {
        // Whatever is thrown while converting the path or building the text counts as a failed
        // save, so callers have just the one answer to check.
        return false;
    }
}

JobInputs readJobText(const std::string& text, const std::filesystem::path& folder) {
    picojson::value root;
    std::string error;
    try {
        // The parser returns its complaint as text, and an empty text means success.
        error = picojson::parse(root, text);
    } catch (const std::overflow_error&) {
        // The parser refuses a number literal beyond the range of a double this way.
        fail("job", "not JSON: a number is out of range");
    }
    if (!error.empty())
        fail("job", "not JSON: " + error);
    const Object& o = toObject(root, "job");
    // Checked ahead of the other fields, so that a file of another format is reported as such and
    // not as one with some field missing.
    if (toInt(field(o, "kernelJob", "job"), "kernelJob") != kJobFormat)
        fail("kernelJob", "unknown format");

    JobInputs job;
    job.strategy = toInt(field(o, "strategy", "job"), "strategy");
    // The name may be absent, but if it is there it must be text. The strategy above is required.
    if (auto it = o.find("name"); it != o.end()) {
        if (!it->second.is<std::string>())
            fail("name", "a text was expected");
        job.name = it->second.get<std::string>();
    }

    const Array& parameters = list(o, "parameters", "job");
    for (size_t i = 0; i < parameters.size(); ++i) {
        std::string where = at("parameters", i);
        const Object& p = toObject(parameters[i], where);
        int number = toInt(field(p, "number", where), where + ".number");
        const picojson::value& kind = field(p, "kind", where);
        const picojson::value& value = field(p, "value", where);
        // A kind that is not text becomes an empty string, matches no branch and ends in the same
        // error as an unknown word.
        std::string k = kind.is<std::string>() ? kind.get<std::string>() : std::string();
        // A "point" for a number that accumulates is refused as well, since such numbers belong in
        // "points". The check there is the reverse, so a point number is valid in just one of the
        // two lists.
        if (k == "int")
            job.parameters.setInt(number, toInt(value, where + ".value"));
        else if (k == "double")
            job.parameters.setDouble(number, toReal(value, where + ".value"));
        else if (k == "point" && !ParameterStore::accumulates(number))
            job.parameters.setPoint(number, toVector(value, where + ".value"));
        else
            fail(where + ".kind", "\"int\", \"double\" or \"point\" was expected");
    }

    const Array& points = list(o, "points", "job");
    for (size_t i = 0; i < points.size(); ++i) {
        std::string where = at("points", i);
        const Object& p = toObject(points[i], where);
        int number = toInt(field(p, "number", where), where + ".number");
        if (!ParameterStore::accumulates(number))
            fail(where + ".number", "not a position parameter");
        const Array& values = toArray(field(p, "values", where), where + ".values");
        // An entry with an empty list passes the checks but makes no setPoint call, so it leaves
        // no trace in the job.
        for (size_t j = 0; j < values.size(); ++j)
            job.parameters.setPoint(number, toVector(values[j], at(where + ".values", j)));
    }

    std::vector<double> levels;
    const Array& zLevels = list(o, "zLevels", "job");
    for (size_t i = 0; i < zLevels.size(); ++i)
        levels.push_back(toReal(zLevels[i], at("zLevels", i)));
    // Called even when the file has no levels, then with an empty list.
    job.parameters.setZLevels(std::move(levels));

    const Array& holder = list(o, "holder", "job");
    for (size_t i = 0; i < holder.size(); ++i) {
        std::string where = at("holder", i);
        const Object& h = toObject(holder[i], where);
        // The values are placed by position, so their order must match the members of
        // HolderSection. Braces evaluate from left to right, so the first faulty field is the one
        // reported.
        job.holder.push_back(
            {toReal(field(h, "height", where), where), toReal(field(h, "endRadius", where), where),
             toReal(field(h, "startRadius", where), where), toInt(field(h, "kind", where), where)});
    }

    const Array& contours = list(o, "contours", "job");
    for (size_t i = 0; i < contours.size(); ++i) {
        std::string where = at("contours", i);
        const Object& c = toObject(contours[i], where);
        InputContour contour;
        contour.type = toInt(field(c, "type", where), where + ".type");
        contour.tolerance = toReal(field(c, "tolerance", where), where + ".tolerance");
        const Array& segments = toArray(field(c, "segments", where), where + ".segments");
        for (size_t j = 0; j < segments.size(); ++j) {
            std::string w = at(where + ".segments", j);
            const Array& s = toArray(segments[j], w);
            // The length is checked before the fixed indexes below are used. For example, [1, 10,
            // 0, 0, 5, 0, 0] becomes a move of type 1 that ends at (10, 0, 0) with its centre at
            // (5, 0, 0).
            if (s.size() != 7)
                fail(w, "seven numbers were expected");
            contour.moves.push_back({toInt(s[0], w),
                                     Vector3D(toReal(s[1], w), toReal(s[2], w), toReal(s[3], w)),
                                     Vector3D(toReal(s[4], w), toReal(s[5], w), toReal(s[6], w))});
        }
        job.contours.push_back(std::move(contour));
    }

    const Array& surfaces = list(o, "surfaces", "job");
    for (size_t i = 0; i < surfaces.size(); ++i) {
        std::string where = at("surfaces", i);
        const Object& s = toObject(surfaces[i], where);
        const picojson::value& path = field(s, "path", where);
        if (!path.is<std::string>())
            fail(where + ".path", "a text was expected");
        std::filesystem::path file(path.get<std::string>());
        // With the folder "/jobs", "part.stl" becomes "/jobs/part.stl", while an absolute path is
        // kept. An empty folder leaves the path relative to the working directory.
        if (file.is_relative())
            file = folder / file;
        job.surfaces.push_back({toInt(field(s, "type", where), where + ".type"), fromUTF8(file.string())});
    }
    return job;
}

JobInputs loadJobFile(const std::filesystem::path& path) {
    // Cleared so that a value left by some earlier call is not reported as the cause.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Copied at once, because building the message may change errno. The stream is not bound
        // to set it, so 0 means that no cause is known and none is added.
        const int cause = errno;
        throw JobFileError(path.string() + ": the file could not be opened" +
                           (cause != 0 ? ": " + std::string(std::strerror(cause)) : std::string()));
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit of text, which does no harm: the text
    // stays empty and the parser refuses it.
    text << in.rdbuf();
    try {
        // The folder of the job file is passed on as the base for relative surface paths. It is
        // empty when path is a bare file name.
        return readJobText(text.str(), path.parent_path());
    } catch (const JobFileError& e) {
        // Puts the file in front of the place, as in "a.json: points[0].number: not a position
        // parameter". Other exceptions pass through unchanged.
        throw JobFileError(path.string() + ": " + e.what());
    }
}

}  // namespace xqk
