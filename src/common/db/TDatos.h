#pragma once

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTable.h"

#include <memory>
#include <vector>

// A program's data module: the shared connection, the general query and the tables the
// program opens right after login.
class TDatos
{
public:
    enum class Program { Console, Reports, Viewer };

    explicit TDatos(Program program);
    Program program() const { return m_program; }

    // Opens every table the program binds; a missing table or column throws DbError.
    void openTables();
    void closeTables();
    DbTable *table(const QString &name);   // by its data-set name ("Puestos", "Grupos"...)

    DbConnection ADOConnection;
    DbQuery QAuxiliar{ADOConnection};

private:
    Program m_program;
    std::vector<std::pair<QString, std::unique_ptr<DbTable>>> m_tables;
};
