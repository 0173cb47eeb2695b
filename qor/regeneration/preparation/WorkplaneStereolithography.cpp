// An STL file chosen by the user, copied as a binary STL into the operation's
// work plane for the kernel.

#include <exception>

#include "base/Exception.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetContainer.h"
#include "geometry/Matrix4x4.h"
#include "geometry/STLFile.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/TransformFacetStream.h"
#include "qor/regeneration/preparation/WorkplaneTransform.h"

bool Regenerate::transformSTL(const std::u16string& source, const std::u16string& destination,
                              const Matrix4x4& matrix) {
    try {
        // Text and binary files alike; a file that reads as neither, or holds
        // no facet (a cut-off text file reads as an empty solid), is refused
        // here rather than handed to the kernel as an empty part.
        PrimaryFacetContainer facets;
        if (!readSTLFile(facets, source) || facets.getFacetCount() == 0) {
            return false;
        }
        const WorkplaneTransform transform(matrix);
        TransformFacetStream<WorkplaneTransform> modification(&transform);
        if (!facets.modifyWith(modification)) {
            return false;
        }
        // The writer replaces the destination only at a successful end.
        BinarySTLWriter writer(destination);
        return facets.exportTo(writer, nullptr);
    } catch (const Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
