// CTest label: documentation
// Reading the project's documents for their checks: README.md and the Markdown pages of doc/, the
// links and pictures they hold, and the test sources that write the pictures. Paths are relative
// to the root of the sources (soutien::sources()).
#pragma once

#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace essai::documentation {

inline QString lire(const QString& relatif) {
    QFile f(soutien::sources() + QLatin1Char('/') + relatif);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// README.md, then every .md under doc/, sorted.
inline QStringList documents() {
    QStringList tous;
    const QDir racine(soutien::sources());
    QDirIterator it(racine.filePath(QStringLiteral("doc")), {QStringLiteral("*.md")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) tous << racine.relativeFilePath(it.next());
    tous.sort();
    tous.prepend(QStringLiteral("README.md"));
    return tous;
}

struct Lien {
    QString cible;         // the address without its anchor
    int ligne = 0;         // from 1
    bool image = false;    // ![…](…)
    bool externe = false;  // another site, or an anchor of the same page
};

// The inline links and pictures of a Markdown text, code spans and code blocks (fenced, or
// indented by four spaces or more) left aside.
inline QList<Lien> liens_du_texte(const QString& texte) {
    static const QRegularExpression code(QStringLiteral("`[^`]*`"));
    static const QRegularExpression lien(QStringLiteral("(!?)\\[[^\\]]*\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"));
    static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QList<Lien> trouves;
    bool dans_un_bloc = false;
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        QString ligne = lignes[i];
        if (ligne.trimmed().startsWith(QStringLiteral("```"))) {
            dans_un_bloc = !dans_un_bloc;
            continue;
        }
        if (dans_un_bloc || ligne.startsWith(QStringLiteral("    ")) || ligne.startsWith(QLatin1Char('\t'))) continue;
        ligne.replace(code, QString());
        auto it = lien.globalMatch(ligne);
        while (it.hasNext()) {
            const auto m = it.next();
            Lien l;
            l.image = !m.captured(1).isEmpty();
            l.ligne = static_cast<int>(i + 1);
            const QString adresse = m.captured(2);
            l.externe = adresse.startsWith(QLatin1Char('#')) || schema.match(adresse).hasMatch();
            l.cible = adresse.section(QLatin1Char('#'), 0, 0);
            trouves << l;
        }
    }
    return trouves;
}

inline QList<Lien> liens(const QString& document) { return liens_du_texte(lire(document)); }

// The absolute path a relative link of `document` leads to.
inline QString resoudre(const QString& document, const QString& cible) {
    const QString dossier = QFileInfo(soutien::sources() + QLatin1Char('/') + document).absolutePath();
    return QDir::cleanPath(dossier + QLatin1Char('/') + cible);
}

// The text of every test source (tests/**/*.cpp, *.h), but these checks' own (their label's).
inline QString sources_des_essais() {
    QString tout;
    const QDir racine(soutien::sources());
    QDirIterator it(racine.filePath(QStringLiteral("tests")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = racine.relativeFilePath(it.next());
        const QString texte = lire(chemin);
        if (texte.startsWith(QStringLiteral("// CTest label: documentation\n"))) continue;
        tout += texte;
        tout += QLatin1Char('\n');
    }
    return tout;
}

// The labels README.md quotes, in « … », in its section `titre` (from that heading to the next of
// the same level).
inline QStringList citations_de_la_section(const QString& titre) {
    const QStringList lignes = lire(QStringLiteral("README.md")).split(QLatin1Char('\n'));
    QString section;
    bool dedans = false;
    for (const QString& ligne : lignes) {
        if (ligne.startsWith(QStringLiteral("## "))) dedans = ligne.mid(3).trimmed() == titre;
        if (dedans) section += ligne + QLatin1Char(' ');
    }
    static const QRegularExpression citation(QStringLiteral("«\\s*([^«»]+?)\\s*»"));
    QStringList citees;
    auto it = citation.globalMatch(section);
    while (it.hasNext()) {
        const QString c = it.next().captured(1).simplified();
        if (!citees.contains(c)) citees << c;
    }
    return citees;
}

}  // namespace essai::documentation
