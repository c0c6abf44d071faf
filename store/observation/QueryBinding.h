#pragma once

#include "Database.h"
#include "DatabaseQueue.h"
#include "QueryBindingBase.h"
#include "RollkeepError.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

// What a view holds to show the latest result of one observed query
// (ObservedQueries.h): it fetches off the GUI thread through the database
// queue, delivers each result on the GUI thread (resultDelivered), fetches
// again after every committed write that touched a table the query read, and
// starts over only when it is given an unequal query value.
//
//     auto* rolls = new QueryBinding<FilmRoll::Query>(queue, {FilmRoll::Query::Filter::all}, view);
//     connect(rolls, &QueryBindingBase::resultDelivered, view, [=] { show(rolls->value()); });
//
// The first fetch starts when the binding is made; until it lands value()
// is the query's initialValue(). A binding that is destroyed stops its
// observation; a fetch still running then delivers to no one. For a query
// that declares `Update`, a commit that follows a value in hand is read as an
// update of that value where the query can tell what it altered; a long value
// that another holder shares is updated on a copy made off the GUI thread.
template <typename Q> class QueryBinding : public QueryBindingBase
{
public:
    using Value = typename Q::Value;

    QueryBinding(DatabaseQueue& queue, Q query, QObject* parent = nullptr)
        : QueryBindingBase(queue, parent)
        , m_query(std::move(query))
        , m_value(Q::initialValue())
    {
        restart();
    }

    ~QueryBinding() override { releaseElsewhere(std::move(m_value)); }

    const Q& query() const { return m_query; }
    const Value& value() const { return m_value; }

    // An equal value changes nothing; an unequal one drops the running
    // observation and fetches the new selection. A presence starts unseen
    // again; any other value is kept until the new result replaces it.
    void setQuery(Q query)
    {
        if (query == m_query)
            return;
        m_query = std::move(query);
        if constexpr (isPresence)
            m_value = Q::initialValue();
        restart();
    }

private:
    static constexpr bool isPresence = requires { typename Q::Record; };
    static constexpr bool isUpdatable = requires { typename Q::Update; };
    using Fetched = decltype(std::declval<const Q&>().fetch(std::declval<Database&>()));

    template <typename T> struct UpdateOf
    {
        using Type = std::monostate;
    };
    template <typename T>
        requires requires { typename T::Update; }
    struct UpdateOf<T>
    {
        using Type = typename T::Update;
    };
    using Update = typename UpdateOf<Q>::Type;

    struct Outcome
    {
        // One of the two: the whole value, or an update of the value in hand.
        std::optional<Fetched> fetched;
        std::optional<Update> update;
        QSet<QString> tablesRead;
    };

    void startFetch(quint64 generation, const std::optional<DatabaseChange>& since) override
    {
        // The closure owns a copy of the query and never touches the binding,
        // which may be gone by the time the queue runs it.
        auto* watcher = new QFutureWatcher<Outcome>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
            watcher->deleteLater();
            deliver(watcher->future(), generation);
        });
        std::optional<DatabaseChange> change;
        if constexpr (isUpdatable)
            change = since;
        watcher->setFuture(queue().readAsync([query = m_query, change](Database& database) {
            Outcome outcome;
            outcome.tablesRead = database.tablesReadDuring([&] {
                if constexpr (isUpdatable) {
                    if (change)
                        outcome.update = query.fetchUpdate(database, *change);
                }
                if (!outcome.update)
                    outcome.fetched = query.fetch(database);
            });
            return outcome;
        }));
    }

    void deliver(QFuture<Outcome> future, quint64 generation)
    {
        if (!isCurrent(generation))
            return;
        Outcome outcome;
        try {
            // Moved out: a long list costs to copy on the GUI thread.
            outcome = future.takeResult();
        } catch (const RollkeepError& error) {
            fetchFailedWith(generation, error.description());
            return;
        } catch (const std::exception& error) {
            fetchFailedWith(generation, QString::fromLocal8Bit(error.what()));
            return;
        }
        if constexpr (isUpdatable) {
            if (outcome.update) {
                if (isLongAndShared(m_value)) {
                    applyElsewhere(std::move(*outcome.update), generation, std::move(outcome.tablesRead));
                    return;
                }
                Q::apply(m_value, std::move(*outcome.update));
                fetchSucceeded(generation, outcome.tablesRead, true);
                return;
            }
        }
        if constexpr (isPresence)
            m_value = m_value.next(std::move(*outcome.fetched));
        else
            releaseElsewhere(std::exchange(m_value, std::move(*outcome.fetched)));
        fetchSucceeded(generation, outcome.tablesRead);
    }

    static constexpr qsizetype longList = 2000;

    // Whether an update applied here would first copy the whole value,
    // which another holder shares (a view that sorts it on a worker).
    static bool isLongAndShared(const Value& value)
    {
        if constexpr (requires { value.isDetached(); })
            return qsizetype(value.size()) >= longList && !value.isDetached();
        else
            return false;
    }

    // Applies an update to a copy of the value on a worker and delivers
    // that: the value in hand cannot change meanwhile, since the fetch
    // counts as in flight until it is delivered.
    void applyElsewhere(Update update, quint64 generation, QSet<QString> tablesRead)
    {
        if constexpr (isUpdatable) {
            auto* watcher = new QFutureWatcher<Value>(this);
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, tablesRead] {
                watcher->deleteLater();
                Value applied = watcher->future().takeResult();
                if (!isCurrent(generation)) {
                    releaseElsewhere(std::move(applied));
                    return;
                }
                releaseElsewhere(std::exchange(m_value, std::move(applied)));
                fetchSucceeded(generation, tablesRead, true);
            });
            watcher->setFuture(QtConcurrent::run([value = m_value, update = std::move(update)]() mutable {
                Q::apply(value, std::move(update));
                return value;
            }));
        }
    }

    // A long list replaced is freed on a worker: every photo of a catalogue
    // is milliseconds of destructors the GUI thread need not run.
    static void releaseElsewhere(Value previous)
    {
        if constexpr (requires { previous.size(); }) {
            if (qsizetype(previous.size()) >= longList)
                QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous = {}; });
        }
    }

    Q m_query;
    Value m_value;
};
