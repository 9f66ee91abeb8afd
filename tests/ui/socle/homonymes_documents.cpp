// CTest label: familles_et_frontieres
// Homonyms of one class stand in one order on its sheet and on its cards: their matricules decide
// (digits as numbers), whatever order they were made in, read back by a PDF text reader.
#include "documents_de_la_classe.h"

#include "socle/json.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

using essai_documents::cartes_de_la_classe;
using essai_documents::creer_eleve;
using essai_documents::fiche_de_la_classe;
using essai_documents::pages_du_pdf;
using essai_documents::place;
using essai_documents::resultats;
using essai_documents::t;
using essai_documents::u;

TEST(HomonymesDocuments, LeMatriculeDepartageSurLaFicheEtLesCartes) {
    ASSERT_FALSE(QStandardPaths::findExecutable(u("pdftotext")).isEmpty()) << "pdftotext (outils/installer.sh)";
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    const QString jeton = instance.jeton();
    QString classe;
    ASSERT_NO_FATAL_FAILURE(essai_documents::premiere_classe(instance, jeton, classe));

    // Five pupils of one name, made in an order that is neither their matricules' nor any other.
    const char* const matricules[] = {"HOM-188-7", "HOM-188-2", "HOM-188-10", "HOM-188-5", "HOM-188-1"};
    for (const char* m : matricules) {
        const auto r = creer_eleve(instance, jeton, classe, "Awa", "KONÉ", m);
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

    const auto fiche = fiche_de_la_classe(instance, jeton, classe);
    ASSERT_EQ(fiche.statut, 200);
    const auto cartes = cartes_de_la_classe(instance, jeton, classe);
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
