#pragma once

#include <panneau/panelstate.h>

#include <QObject>

#include <cstdint>
#include <vector>

// A board with no screen: a panel state of `cols` x `rows` spots over a
// matrix of its own, which a test writes in place as a board's owner may.
class TLedBoard final : public QObject, public TPanelState
{
public:
    TLedBoard(int cols, int rows)
        : Bytes(std::size_t(cols) * std::size_t(rows), 0)
    {
        SetDefaultColors();
        SetColCount(cols);
        SetRowCount(rows);
        BindData(Bytes.data(), cols, rows);
    }
    using TPanelState::BindData;
    void Set(int col, int row, std::uint8_t value) { Bytes[std::size_t(row) * std::size_t(ColCount()) + std::size_t(col)] = value; }

    std::vector<std::uint8_t> Bytes;

protected:
    void TakeWidth(int) override {}
    void TakeHeight(int) override {}
    void Redraw() override {}
    void Announce(TPanelChange) override {}
    double HostWidth() const override { return ColCount() * ColWidth(); }
    double HostHeight() const override { return RowCount() * RowHeight(); }
};
