#pragma once

#include <QPainterPath>
#include <QRectF>

#include <type_traits>
#include <utility>

// A shape that draws one of two shapes chosen by a flag. A shape here is any
// callable that makes the path of itself in a rectangle. Insetting insets the
// rectangle the chosen shape is drawn in, not the shapes.
template <typename First, typename Second>
class EitherShape {
public:
    template <typename MakeFirst, typename MakeSecond>
    EitherShape(bool useFirst, MakeFirst&& makeFirst, MakeSecond&& makeSecond)
        : m_useFirst(useFirst), m_first(makeFirst()), m_second(makeSecond())
    {
    }

    QPainterPath path(const QRectF& rect) const
    {
        const QRectF inner = rect.adjusted(m_insetAmount, m_insetAmount, -m_insetAmount, -m_insetAmount);
        return m_useFirst ? m_first(inner) : m_second(inner);
    }

    // A copy inset by `amount` more on every side.
    EitherShape inset(qreal amount) const
    {
        EitherShape copy = *this;
        copy.m_insetAmount += amount;
        return copy;
    }

    bool useFirst() const { return m_useFirst; }
    qreal insetAmount() const { return m_insetAmount; }

private:
    bool m_useFirst;
    First m_first;
    Second m_second;
    qreal m_insetAmount = 0;
};

template <typename MakeFirst, typename MakeSecond>
EitherShape(bool, MakeFirst&&, MakeSecond&&)
    -> EitherShape<std::invoke_result_t<MakeFirst>, std::invoke_result_t<MakeSecond>>;

// Two common shapes.
struct RectangleShape {
    QPainterPath operator()(const QRectF& rect) const
    {
        QPainterPath path;
        path.addRect(rect);
        return path;
    }
};

struct EllipseShape {
    QPainterPath operator()(const QRectF& rect) const
    {
        QPainterPath path;
        path.addEllipse(rect);
        return path;
    }
};
