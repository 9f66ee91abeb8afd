// CTest label: fichiers_surs
// The demo instance's PDFs read back by a PDF text reader (poppler's pdftotext), as a school
// searches them: their text holds the letters, never a ligature glyph (« Effectif », « Safiatou »);
// and a class's sheet and its cards list its pupils in one order, the French collation's, surname
// first (BÂ before BAGAYOKO, KÉITA before KONÉ).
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
using essai_documents::resultats;
using essai_documents::t;
using essai_documents::u;

namespace {

// The ligature glyphs of the Latin script (ﬀ ﬁ ﬂ ﬃ ﬄ ﬅ ﬆ).
bool a_une_ligature(const QString& texte) {
    return std::any_of(texte.begin(), texte.end(),
                       [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; });
}

// Whether pupil a comes before pupil b: surname, then first name, by the French collation.
bool avant(const Json& a, const Json& b) {
    static const QCollator c = [] {
        QCollator r{QLocale(QLocale::French, QLocale::France)};
        r.setNumericMode(false);
        return r;
    }();
    const int n = c.compare(t(a, "nom").trimmed(), t(b, "nom").trimmed());
    return n != 0 ? n < 0 : c.compare(t(a, "prenom").trimmed(), t(b, "prenom").trimmed()) < 0;
}

}  // namespace

TEST(DocumentsTextes, SansLigatureEtUnSeulOrdreDeLaClasse) {
    ASSERT_FALSE(QStandardPaths::findExecutable(u("pdftotext")).isEmpty()) << "pdftotext (outils/installer.sh)";
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    const QString jeton = instance.jeton();
    QString classe;
    ASSERT_NO_FATAL_FAILURE(essai_documents::premiere_classe(instance, jeton, classe));

    // Names where a code-point order, a first-name order and the collation differ, and letters
    // a font joins.
    struct Nouveau {
        const char *nom, *prenom;
    };
    const Nouveau nouveaux[] = {{"BAGAYOKO", "Issa"}, {"Bâ", "Safiatou"}, {"KONÉ", "Aïcha"},
                                {"Kéita", "Effi"},    {"Ba", "Zoé"},      {"Coulibaly", "Affoué"}};
    int k = 0;
    for (const Nouveau& n : nouveaux) {
        const auto r = creer_eleve(instance, jeton, classe, n.prenom, n.nom, "ORD-168-" + std::to_string(++k));
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    }
    std::vector<Json> eleves;
    for (const Json& e : resultats(instance, u("/ressources/eleves/?taille=1000"), jeton))
        if (soutien::id(e["classe"]) == classe) eleves.push_back(e);
    ASSERT_GE(eleves.size(), std::size(nouveaux));
    for (const Json& e : eleves) ASSERT_FALSE(t(e, "matricule").isEmpty()) << e.dump();

    // Where each pupil comes in a document: the first place (page, then place in the page) its
    // matricule is written.
    const auto ordre_dans = [&](const QStringList& pages) {
        std::vector<std::pair<std::pair<int, int>, Json>> places;
        for (const Json& e : eleves) {
            const std::pair<int, int> ou = essai_documents::place(pages, t(e, "matricule"));
            EXPECT_GE(ou.first, 0) << t(e, "matricule").toStdString();
            places.emplace_back(ou, e);
        }
        std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Json> v;
        for (auto& [ou, e] : places) v.push_back(e);
        return v;
    };
    const auto dire = [](const std::vector<Json>& v) {
        std::string r;
        for (const Json& e : v) r += (t(e, "nom") + u(" ") + t(e, "prenom")).toStdString() + " · ";
        return r;
    };

    const auto fiche = fiche_de_la_classe(instance, jeton, classe);
    ASSERT_EQ(fiche.statut, 200);
    const QStringList pages_fiche = pages_du_pdf(dossier, fiche.corps);
    ASSERT_FALSE(pages_fiche.isEmpty());
    const auto cartes = cartes_de_la_classe(instance, jeton, classe);
    ASSERT_EQ(cartes.statut, 200);
    const QStringList pages_cartes = pages_du_pdf(dossier, cartes.corps);
    ASSERT_EQ(pages_cartes.size(), static_cast<int>(eleves.size()));

    // The letters, not their ligatures: the words are found as a search types them.
    for (const QString& p : pages_fiche + pages_cartes) EXPECT_FALSE(a_une_ligature(p)) << p.toStdString();
    EXPECT_TRUE(pages_fiche.front().contains(u("Effectif"))) << pages_fiche.front().toStdString();
    EXPECT_TRUE(pages_fiche.join(u("\n")).contains(u("BÂ Safiatou")));
    EXPECT_TRUE(pages_cartes.join(u("\n")).contains(u("Safiatou")));
    EXPECT_TRUE(pages_cartes.join(u("\n")).contains(u("Affoué")));
    const auto bulletins = resultats(instance, u("/ressources/bulletins/?taille=5"), jeton);
    ASSERT_FALSE(bulletins.empty());
    const auto bulletin = instance.appeler(
        u("GET"), u("/ressources/bulletins/") + soutien::id(bulletins.front()["id"]) + u("/pdf/"), nullptr, jeton);
    ASSERT_EQ(bulletin.statut, 200);
    for (const QString& p : pages_du_pdf(dossier, bulletin.corps)) EXPECT_FALSE(a_une_ligature(p)) << p.toStdString();

    // One order in both, the collation's.
    const std::vector<Json> sur_la_fiche = ordre_dans(pages_fiche), sur_les_cartes = ordre_dans(pages_cartes);
    std::vector<Json> attendu = eleves;
    std::stable_sort(attendu.begin(), attendu.end(), avant);
    for (std::size_t i = 1; i < sur_la_fiche.size(); ++i)
        EXPECT_FALSE(avant(sur_la_fiche[i], sur_la_fiche[i - 1])) << "fiche : " << dire(sur_la_fiche);
    for (std::size_t i = 1; i < sur_les_cartes.size(); ++i)
        EXPECT_FALSE(avant(sur_les_cartes[i], sur_les_cartes[i - 1])) << "cartes : " << dire(sur_les_cartes);
    std::vector<QString> fiche_m, cartes_m;
    for (const Json& e : sur_la_fiche) fiche_m.push_back(t(e, "matricule"));
    for (const Json& e : sur_les_cartes) cartes_m.push_back(t(e, "matricule"));
    EXPECT_EQ(fiche_m, cartes_m) << dire(sur_la_fiche) << "\n" << dire(sur_les_cartes);

    // The cases where the orders part: each pair in the collation's order on both documents.
    const std::pair<const char*, const char*> paires[] = {
        {"ORD-168-2", "ORD-168-1"},  // BÂ before BAGAYOKO
        {"ORD-168-5", "ORD-168-2"},  // Ba Zoé before Bâ Safiatou (accents weigh last)
        {"ORD-168-4", "ORD-168-3"},  // KÉITA before KONÉ
    };
    for (const auto& [premier, second] : paires)
        for (const auto* liste : {&fiche_m, &cartes_m}) {
            const auto a = std::find(liste->begin(), liste->end(), u(premier));
            const auto b = std::find(liste->begin(), liste->end(), u(second));
            ASSERT_TRUE(a != liste->end() && b != liste->end());
            EXPECT_LT(a - liste->begin(), b - liste->begin()) << premier << " / " << second;
        }
}
