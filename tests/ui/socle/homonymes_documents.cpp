// CTest label: familles_et_frontieres
// Homonyms of one class stand in one order on its sheet and on its cards: their matricules decide
// (digits as numbers), whatever order they were made in, read back by a PDF text reader.
#include "socle/json.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QString t(const Json& l, const char* k) {
    const auto it = l.find(k);
    return it != l.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The text of a PDF as pdftotext gives it, pages apart.
QStringList pages_du_pdf(const soutien::DossierTemporaire& dossier, const QByteArray& pdf) {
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

std::vector<Json> resultats(const soutien::InstanceDemo& i, const QString& chemin, const QString& jeton) {
    const auto r = i.appeler(u("GET"), chemin, nullptr, jeton);
    std::vector<Json> v;
    if (r.json.is_object() && r.json.contains("results"))
        for (const Json& l : r.json["results"]) v.push_back(l);
    return v;
}

// Where each matricule first stands in a document: (page, place in the page); (-1, -1) when absent.
std::pair<int, int> place(const QStringList& pages, const QString& matricule) {
    const QRegularExpression mot(u("(?<![\\w-])") + QRegularExpression::escape(matricule) + u("(?![\\w-])"));
    for (int p = 0; p < pages.size(); ++p)
        if (const auto m = mot.match(pages[p]); m.hasMatch()) return {p, static_cast<int>(m.capturedStart())};
    return {-1, -1};
}

}  // namespace

TEST(HomonymesDocuments, LeMatriculeDepartageSurLaFicheEtLesCartes) {
    ASSERT_FALSE(QStandardPaths::findExecutable(u("pdftotext")).isEmpty()) << "pdftotext (outils/installer.sh)";
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    const QString jeton = instance.jeton();
    const std::vector<Json> classes = resultats(instance, u("/ressources/classes/?taille=1000"), jeton);
    ASSERT_FALSE(classes.empty());
    const QString classe = soutien::id(classes.front()["id"]);

    // Five pupils of one name, made in an order that is neither their matricules' nor any other.
    const char* const matricules[] = {"HOM-188-7", "HOM-188-2", "HOM-188-10", "HOM-188-5", "HOM-188-1"};
    for (const char* m : matricules) {
        const auto r = instance.appeler(u("POST"), u("/ressources/eleves/"),
                                        Json{{"prenom", "Awa"},
                                             {"nom", "KONÉ"},
                                             {"sexe", "F"},
                                             {"matricule", m},
                                             {"date_naissance", "2014-02-11"},
                                             {"classe", classe.toStdString()}},
                                        jeton);
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    }
    // The homonyms as the API serves them, in the order expected: by matricule, digits as numbers.
    std::vector<QString> attendu;
    for (const Json& e : resultats(instance, u("/ressources/eleves/?taille=1000"), jeton))
        if (soutien::id(e["classe"]) == classe && t(e, "matricule").startsWith(u("HOM-188-")))
            attendu.push_back(t(e, "matricule"));
    ASSERT_EQ(attendu.size(), std::size(matricules));
    QCollator numerique{QLocale(QLocale::French, QLocale::France)};
    numerique.setNumericMode(true);
    std::sort(attendu.begin(), attendu.end(),
              [&](const QString& a, const QString& b) { return numerique.compare(a, b) < 0; });

    const auto fiche = instance.appeler(u("GET"), u("/ressources/classes/") + classe + u("/fiche/"), nullptr, jeton);
    ASSERT_EQ(fiche.statut, 200);
    const auto cartes = instance.appeler(
        u("GET"), u("/ressources/eleves/cartes/?classe=") + QString::fromLatin1(QUrl::toPercentEncoding(classe)),
        nullptr, jeton);
    ASSERT_EQ(cartes.statut, 200);
    for (const auto& [nom, pdf] : {std::pair{"fiche", fiche.corps}, std::pair{"cartes", cartes.corps}}) {
        SCOPED_TRACE(nom);
        const QStringList pages = pages_du_pdf(dossier, pdf);
        ASSERT_FALSE(pages.isEmpty());
        std::vector<std::pair<std::pair<int, int>, QString>> places;
        for (const QString& m : attendu) {
            places.emplace_back(place(pages, m), m);
            EXPECT_GE(places.back().first.first, 0) << m.toStdString();
        }
        std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<QString> lu;
        for (const auto& [ou, m] : places) lu.push_back(m);
        EXPECT_EQ(lu, attendu);
    }
}
