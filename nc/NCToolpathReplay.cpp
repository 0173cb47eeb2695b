// Replay of an NCToolpath into an NCStream.

#include "base/InputStream.h"
#include "nc/NCStream.h"
#include "nc/NCToolpath.h"

bool NCStreamExporter::exportTo(NCStream*, ProgressListener*) { return false; }

// Each run of fragments with one section is sent as context, tool, beginSection, moves and
// endSection. The first false from the stream or the listener stops the replay at once, without
// closing an open section or the document. The listener may be null.
bool NCToolpath::exportTo(NCStream* stream, ProgressListener* listener) {
    if (stream == nullptr)
        return false;
    const uint64_t total = fragments.size();
    if (!stream->beginDocument())
        return false;
    if (listener != nullptr && !listener->progress(0, total))
        return false;
    bool inSection = false;
    uint32_t section = 0;
    uint64_t done = 0;
    for (const Fragment& fragment : fragments) {
        // inSection is needed for the first fragment, whose section 0 would equal the starting
        // value. A section whose fragments are not adjacent is opened anew for each run.
        if (!inSection || fragment.section != section) {
            // A toolpath filled without sections has nothing to give the stream
            // as context and tool: refuse it rather than read past the list.
            if (fragment.section >= sections.size())
                return false;
            if (inSection && !stream->endSection())
                return false;
            inSection = true;
            section = fragment.section;
            const Section& s = sections[section];
            if (!stream->setContext(s.context) || !stream->setTool(s.tool) || !stream->beginSection())
                return false;
        }
        bool fiveAxis = fragment.hasDirections();
        for (size_t i = 0; i < fragment.moves.size(); ++i) {
            const Move& move = fragment.moves[i];
            Vector3D point = move.point().toVector3D();
            bool ok;
            if (fiveAxis) {
                Vector3D axis = fragment.directionAt(i);
                // The stored move flags are not passed on, so the points of an arc go out as
                // separate linear moves.
                ok = move.feed < 0 ? stream->rapid5D(point, axis, 0)
                                   : stream->linear5D(point, axis, move.feed, 0);
            } else {
                ok = move.feed < 0 ? stream->rapid(point, 0) : stream->linear(point, move.feed, 0);
            }
            if (!ok)
                return false;
        }
        ++done;
        if (listener != nullptr && !listener->progress(done, total))
            return false;
    }
    if (inSection && !stream->endSection())
        return false;
    if (!stream->endDocument())
        return false;
    // A listener that answers false here turns the result to false although the document has
    // already been ended.
    return listener == nullptr || listener->progress(total, total);
}
