#include "boardclaims_p.h"

#include <QHash>
#include <QObject>

#include <utility>

namespace {

struct Claim
{
    const void* Driver { nullptr };
    std::function<void()> Yield;
};

// Drivers live on the thread of the user interface, as their boards do.
QHash<const QObject*, Claim>& Claims()
{
    static QHash<const QObject*, Claim> claims;
    return claims;
}

}

bool BoardClaims::Holds(const QObject* board, const void* driver)
{
    if (!board)
        return true;
    const auto found = Claims().constFind(board);
    return found != Claims().cend() && found->Driver == driver;
}

bool BoardClaims::IsFree(const QObject* board)
{
    if (!board)
        return true;
    const auto found = Claims().constFind(board);
    return found == Claims().cend() || !found->Driver;
}

void BoardClaims::Take(const QObject* board, const void* driver, std::function<void()> yield)
{
    if (!board)
        return;
    auto& claims = Claims();
    auto found = claims.find(board);
    if (found == claims.end()) {
        // A board that goes takes its claim with it, so that another one
        // made at the same address starts free.
        QObject::connect(board, &QObject::destroyed, [board] { Claims().remove(board); });
        claims.insert(board, Claim { driver, std::move(yield) });
        return;
    }
    if (found->Driver == driver)
        return;
    std::function<void()> previous = std::exchange(found->Yield, std::move(yield));
    found->Driver = driver;
    if (previous)
        previous();
}

void BoardClaims::Release(const QObject* board, const void* driver)
{
    if (!board)
        return;
    auto found = Claims().find(board);
    if (found != Claims().end() && found->Driver == driver) {
        found->Driver = nullptr;
        found->Yield = nullptr;
    }
}
