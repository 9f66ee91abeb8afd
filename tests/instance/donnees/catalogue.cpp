// CTest label: instance
// The instance's resource table agrees with the workstation's catalogue: every resource the
// workstation draws is served, a creation needs the fields the form requires (and no other),
// choices accept the form's codes, and each display column the catalogue expects from the
// server is filled from the same field of the same referenced resource.
#include "catalogue/ressources.h"
#include "donnees/schema.h"

#include <gtest/gtest.h>

#include <set>

using instance::Genre;

TEST(Catalogue, TableDeLInstanceEtCatalogueDuPoste) {
    const instance::Schema& schema = instance::Schema::demo();
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        const std::string nom = r.nom.toStdString();
        SCOPED_TRACE(nom);
        const instance::Ressource* m = schema.trouver(nom);
        ASSERT_TRUE(m);

        std::set<std::string> requis_catalogue, requis_instance;
        for (const ressources::Champ& c : r.champs)
            if (c.requis && !c.lecture_seule) requis_catalogue.insert(c.cle.toStdString());
        for (const instance::Champ& c : m->champs)
            if (c.requis && !c.lecture_seule) requis_instance.insert(c.cle);
        for (const std::string& c : requis_catalogue) EXPECT_TRUE(requis_instance.count(c)) << c;
        if (m->cree()) {
            EXPECT_EQ(requis_instance, requis_catalogue);
        }

        for (const ressources::Champ& c : r.champs) {
            const instance::Champ* mc = m->champ(c.cle.toStdString());
            ASSERT_TRUE(mc) << c.cle.toStdString();
            if (c.type == QLatin1String("choix")) {
                std::set<std::string> codes, codes_instance;
                for (const auto& [code, libelle] : c.choix) codes.insert(code.toStdString());
                for (const auto& [code, libelle] : mc->choix) codes_instance.insert(code);
                EXPECT_EQ(codes, codes_instance) << c.cle.toStdString();
            }
            if (!c.ref.isEmpty()) {
                EXPECT_EQ(mc->cible, c.ref.toStdString()) << c.cle.toStdString();
                EXPECT_EQ(mc->cle_cible, c.ref_cle.toStdString()) << c.cle.toStdString();
            }
        }

        for (const ressources::Affichage& a : r.affichages) {
            if (a.origine == ressources::Affichage::Origine::serveur) continue;
            const std::string cle = a.cle.toStdString();
            const instance::Affichage* ma = nullptr;
            for (const instance::Affichage& x : m->affichages)
                if (x.cle == cle) ma = &x;
            ASSERT_TRUE(ma) << cle;
            EXPECT_EQ(ma->champ, a.source.toStdString()) << cle;
            const instance::Champ* source = m->champ(ma->champ);
            ASSERT_TRUE(source) << cle;
            if (a.origine == ressources::Affichage::Origine::choix) {
                EXPECT_EQ(source->genre, Genre::choix) << cle;
            } else {
                EXPECT_EQ(source->cible, a.ref.toStdString()) << cle;
                EXPECT_EQ(ma->lu, a.champ.toStdString()) << cle;
            }
        }
    }
}
