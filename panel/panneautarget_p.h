#pragma once

#include <panneau/matrixboard.h>

#include <QObject>
#include <QPointer>

#include <cstdint>

class TPanneau;

// Lets a marquee or a sign drive a TPanneau. The panel is reached through a guarded
// pointer and a type check: a marquee owned by its panel is destroyed while
// the panel's QWidget part deletes its children, when the TPanneau part is
// already gone and must not be called.
class TPanneauTarget final : public QObject, public TMatrixBoard
{
public:
    explicit TPanneauTarget(TPanneau* panel);

    void bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override;
    void step(Panneau::ScrollDirection direction) override;
    void stepBy(Panneau::ScrollDirection direction, std::int32_t count) override;
    int visibleCols() const override;
    int visibleRows() const override;
    void showText(const QString& text) noexcept override;
    void present() override;
    QObject* identity() const override { return FPanel.data(); }
    QList<QColor> palette() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPanneau* Panel() const;

    QPointer<QObject> FPanel;
    std::uint8_t* FBound { nullptr };
};
