#pragma once
// The chains of one host operation, walked member by member for a listener,
// and the small operations on a chain's role and name. Host main thread only.
//
// A traversal makes two passes: first over the operation's association
// records (chain headers and their members, in database order), then over the
// host's own chain lists, which also report chains the first pass could not
// (a member of another kind) and several host chains under one number as a
// group.

#include <cstdint>
#include <string>

#include "geometry/Vector3D.h"

namespace mastercam {

struct DB_LIST_ENT;
class Entity;

class ChainManager {
public:
    struct Chain {
        uint32_t number = 0;
        std::u16string name;
        int32_t entityCount = 0;  // 0 for chains of the second pass
        bool point = false;
        bool closed = false;
        bool group = false;  // the record that brackets several host chains of one number
        int64_t reserved1 = 0;
        int64_t reserved2 = 0;
        DB_LIST_ENT* header = nullptr;  // the chain's header record; null: no chain

        // The chain's role from its header's letter: M S C U T H O R A B I Z give
        // 1 to 12; another letter, or a header that is not a live chain header, 0.
        int getType() const;
    };

    struct ChainEntity {
        bool reversed = false;
        DB_LIST_ENT* eptr = nullptr;
    };

    // What a traversal reports to. Every operation answers whether to go on;
    // the base answers true, and its onEntity calls the operation of the
    // entity's kind with end points in traversal order.
    class ChainManagerListener {
    public:
        virtual ~ChainManagerListener() = default;
        virtual bool onChain(const Chain& chain);
        virtual bool onChainEnd();
        virtual bool onPoint(const Vector3D& position, Entity& entity);
        virtual bool onLine(const Vector3D& start, const Vector3D& end, Entity& entity);
        virtual bool onEntityReserved(const Vector3D& first, const Vector3D& second);
        // The centre as the record holds it, in the coordinates of the arc's view.
        virtual bool onArc(const Vector3D& center, const Vector3D& start, const Vector3D& end, double sweep,
                           Entity& entity);
        virtual bool onSpline(const Vector3D& start, const Vector3D& end, Entity& entity);
        virtual bool onNurbs(const Vector3D& start, const Vector3D& end, Entity& entity);
        virtual bool onOther(Entity& entity);
        virtual bool onEntity(bool reversed, Entity& entity);
    };

    explicit ChainManager(uint32_t operationId) : operationId_(operationId) {}

    // Reports every chain of the operation; true when all were reported and the
    // listener never answered false. A null listener gives false.
    bool traverse(ChainManagerListener* listener);

    // The geometry page's reading of a header's role: as getType, but 'P'
    // gives 2 and any letter not listed 1; not a live chain header 0.
    static int getTreeType(DB_LIST_ENT* header);
    // Writes the letter of `type` (any other type: 'M') into a live chain header.
    static void setType(DB_LIST_ENT* header, int type);
    // Sets a live chain header's name (at most 79 characters kept); false for
    // a pointer that is not a live chain header or a refused write.
    static bool rename(DB_LIST_ENT* header, const std::u16string& name);
    static int getMaximumNameLength() { return 40; }
    // The header of the operation's chain that holds the entity; null when none does.
    static DB_LIST_ENT* findChainOf(uint32_t operationId, const Entity& entity);
    // Turns the selection bits on in every member entity of the operation.
    static void selectChainEntities(uint32_t operationId, int32_t bits);
    static void reloadChains(uint32_t operationId);
    // Traverses with a listener that does nothing but go on (the trace shows the walk).
    static void dumpChains(uint32_t operationId);

private:
    uint32_t operationId_;
};

}  // namespace mastercam
