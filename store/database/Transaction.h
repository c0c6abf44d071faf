#pragma once

class Database;

// Begins a transaction; rolls it back when destroyed before commit().
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_open = true;
};

// A savepoint inside whatever transaction is open (a transaction of its own
// when none is); rolled back to and released when destroyed before release().
class Savepoint {
public:
    explicit Savepoint(Database& database);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

private:
    Database& m_database;
    int m_number;
    bool m_open = true;
};
