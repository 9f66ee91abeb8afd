// CTest label: fichiers_surs
// A class's documents from the demo instance read back by a PDF text reader (poppler's
// pdftotext), as a school searches them: pupils created in a class, the class's sheet and its
// cards asked for, their pages' text, and where a matricule first stands in it.
#pragma once

#include "socle/json.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace essai_documents {

inline QString u(const char* t) { return QString::fromUtf8(t); }
inline QString t(const Json& l, const char* k) {
    const auto it = l.find(k);
    return it != l.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The text of a PDF as pdftotext gives it, pages apart.
inline QStringList pages_du_pdf(const soutien::DossierTemporaire& dossier, const QByteArray& pdf) {
    static int n = 0;
    const QString f = dossier.fichier(QStringLiteral("document-%1.pdf").arg(++n));
    dossier.ecrire(QStringLiteral("document-%1.pdf").arg(n), pdf);
    QProcess p;
    p.start(QStandardPaths::findExecutable(u("pdftotext")), {u("-layout"), u("-enc"), u("UTF-8"), f, u("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

inline std::vector<Json> resultats(const soutien::InstanceDemo& i, const QString& chemin, const QString& jeton) {
    const auto r = i.appeler(u("GET"), chemin, nullptr, jeton);
    std::vector<Json> v;
    if (r.json.is_object() && r.json.contains("results"))
        for (const Json& l : r.json["results"]) v.push_back(l);
    return v;
}

// The id of the first class of an open year the instance lists, into `classe` (a fatal failure when it
// lists none).
inline void premiere_classe(const soutien::InstanceDemo& instance, const QString& jeton, QString& classe) {
    // Of a year not closed: a closed year's class takes no new pupil.
    const Json ouverte = soutien::classe_ouverte(instance, jeton);
    ASSERT_TRUE(ouverte.is_object());
    classe = soutien::id(ouverte["id"]);
}

// A pupil created in `classe`, a girl born on 11 February 2014: the instance's answer.
inline soutien::InstanceDemo::Reponse creer_eleve(const soutien::InstanceDemo& instance, const QString& jeton,
                                                  const QString& classe, const char* prenom, const char* nom,
                                                  const std::string& matricule) {
    return instance.appeler(u("POST"), u("/ressources/eleves/"),
                            Json{{"prenom", prenom},
                                 {"nom", nom},
                                 {"sexe", "F"},
                                 {"matricule", matricule},
                                 {"date_naissance", "2014-02-11"},
                                 {"classe", classe.toStdString()}},
                            jeton);
}

// The class's sheet and its pupils' cards, as the instance answers for them.
inline soutien::InstanceDemo::Reponse fiche_de_la_classe(const soutien::InstanceDemo& instance, const QString& jeton,
                                                         const QString& classe) {
    return instance.appeler(u("GET"), u("/ressources/classes/") + classe + u("/fiche/"), nullptr, jeton);
}
inline soutien::InstanceDemo::Reponse cartes_de_la_classe(const soutien::InstanceDemo& instance, const QString& jeton,
                                                          const QString& classe) {
    return instance.appeler(
        u("GET"), u("/ressources/eleves/cartes/?classe=") + QString::fromLatin1(QUrl::toPercentEncoding(classe)),
        nullptr, jeton);
}

// Where a matricule first stands in a document: (page, place in the page); (-1, -1) when absent.
inline std::pair<int, int> place(const QStringList& pages, const QString& matricule) {
    const QRegularExpression mot(u("(?<![\\w-])") + QRegularExpression::escape(matricule) + u("(?![\\w-])"));
    for (int p = 0; p < pages.size(); ++p)
        if (const auto m = mot.match(pages[p]); m.hasMatch()) return {p, static_cast<int>(m.capturedStart())};
    return {-1, -1};
}

}  // namespace essai_documents
