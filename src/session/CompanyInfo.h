#pragma once

#include <QString>
#include <vector>

struct TCompanyInfo;

// Kinds of database the connection service lists, by the letter it sends.
enum class TDatabaseKind {
    Main = 0,      // "G"; also any letter not listed here
    Access = 1,    // "A": access-control database
    PerUser = 2,   // "O": per-user database, its parent names the main one
    Catalogue = 3, // "C"
    F = 4,         // "F"
    X = 5,         // "X"
};

TDatabaseKind DatabaseKindFromLetter(const QString &letter);

// One database of a company, as the connection service lists it.
struct TDatabaseInfo {
    int Id = 0;
    QString Host; // location as the database driver expects it
    QString Password;
    TDatabaseKind Kind = TDatabaseKind::Main;
    QString Description;
    int Parent = 0; // id of the entry this one belongs to
    const TCompanyInfo *Company = nullptr;
};

// One company of the connection service with its databases.
struct TCompanyInfo {
    int Code = 0;
    QString Name;
    std::vector<TDatabaseInfo> Databases;
};
