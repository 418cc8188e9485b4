// Store.cpp — choosing the keeper of the table from the --db option.
#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

std::unique_ptr<Store> openStore(const std::string& database,
                                 const std::filesystem::path& dataDirectory) {
    if (database == "sqlite") return std::make_unique<SqliteStore>(dataDirectory / "scores.sqlite");
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStore>(database);
    throw std::invalid_argument("--db takes sqlite or a postgresql:// address, not " + database);
}
