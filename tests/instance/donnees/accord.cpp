// CTest label: catalogue
// The demo instance serves the catalogue as the workstation draws it: every entry and every
// referenced list, the same required, read-only and creation-only fields, the same references
// and choices, the display columns filled the catalogue's way, and a creation without its
// required fields refused with each field named.
#include "catalogue/ressources.h"
#include "donnees/affichage.h"
#include "donnees/schema.h"
#include "socle/valeurs.h"
#include "soutien/impression.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using ressources::Affichage;

namespace {

// Converts the catalogue's QString to the UTF-8 std::string that the schema, the JSON keys and the
// test traces use. Both sides have to go through it before a name or a code can be compared.
std::string u8(const QString& t) { return t.toStdString(); }

const instance::Schema& schema() { return instance::Schema::demo(); }

// Translates the catalogue's type name into the schema's enum. The lookup uses at(), which throws
// on a name that is not in the table, so a type added to the catalogue needs its line here or the
// test ends at the first field using it.
instance::Genre genre_attendu(const QString& type) {
    using G = instance::Genre;
    static const std::map<QString, G> genres = {{"texte", G::texte},
                                                {"texte_long", G::texte_long},
                                                {"markdown", G::markdown},
                                                {"entier", G::entier},
                                                {"decimal", G::decimal},
                                                {"date", G::date},
                                                {"date_facultative", G::date_facultative},
                                                {"heure", G::heure},
                                                {"bool", G::booleen},
                                                {"choix", G::choix},
                                                {"ref", G::ref},
                                                {"refs", G::refs},
                                                {"photo", G::photo}};
    return genres.at(type);
}

}  // namespace

// The walk goes from the catalogue to the schema only: a resource, field or display that the
// schema has in addition is not reported here.
TEST(InstanceEtCatalogue, ChaqueEntreeServieCommeLeCatalogueLaDecrit) {
    // These lists have no catalogue entry to compare with, so only their presence in the schema is
    // checked.
    for (const QString& liste : ressources::LISTES_SANS_ENTREE) {
        EXPECT_TRUE(schema().trouver(u8(liste))) << "liste non servie " << u8(liste);
    }
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        SCOPED_TRACE(u8(r.nom));
        const instance::Ressource* i = schema().trouver(u8(r.nom));
        // ASSERT rather than EXPECT because the pointer is dereferenced just below. It leaves the
        // whole test, so the resources after a missing one are not examined in that run.
        ASSERT_TRUE(i) << "ressource non servie";
        EXPECT_EQ(i->proprietes.par_ecole, r.par_ecole);
        EXPECT_EQ(i->proprietes.lecture_seule, r.lecture_seule);
        EXPECT_EQ(i->proprietes.creation, r.creation);
        EXPECT_EQ(i->proprietes.modification, r.modification);
        EXPECT_EQ(i->proprietes.suppression, r.suppression);
        for (const ressources::Champ& c : r.champs) {
            SCOPED_TRACE(u8(c.cle));
            const instance::Champ* ic = i->champ(u8(c.cle));
            ASSERT_TRUE(ic) << "champ inconnu du serveur";
            EXPECT_EQ(ic->requis, c.requis);
            EXPECT_EQ(ic->lecture_seule, c.lecture_seule);
            EXPECT_EQ(ic->creation_seule, c.creation_seule);
            EXPECT_EQ(ic->genre, genre_attendu(c.type));
            // Compared for every field: one without a reference in the catalogue must have an
            // empty target in the schema too. The key of the target is compared only when there is
            // a reference.
            EXPECT_EQ(ic->cible, u8(c.ref));
            if (!c.ref.isEmpty()) {
                EXPECT_EQ(ic->cle_cible, u8(c.ref_cle));
            }
            // Only the codes of the choices are compared, not their labels. Since these are
            // vectors, order counts as well: the same codes served in another order fail.
            std::vector<std::string> codes;
            for (const auto& p : c.choix) {
                codes.push_back(u8(p.first));
            }
            std::vector<std::string> servis;
            for (const auto& p : ic->choix) {
                servis.push_back(p.first);
            }
            EXPECT_EQ(servis, codes);
        }
        // The columns the catalogue draws from a field of the row are filled from that field.
        for (const Affichage& a : r.affichages) {
            // A display that the catalogue itself marks as coming from the server has no source
            // field to check.
            if (a.origine == Affichage::Origine::serveur) {
                continue;
            }
            const instance::Champ* source = i->champ(u8(a.source));
            if (!source) {
                continue;  // a row the server writes itself, display included
            }
            SCOPED_TRACE(u8(a.cle));
            const instance::Affichage* ia = nullptr;
            for (const instance::Affichage& x : i->affichages) {
                if (x.cle == u8(a.cle)) {
                    ia = &x;
                }
            }
            ASSERT_TRUE(ia) << "affichage que le serveur ne remplit pas";
            EXPECT_EQ(ia->champ, u8(a.source));
            // A display drawn from a reference must also read the same field of the referenced
            // row; for the other origins the source field alone is compared.
            if (a.origine == Affichage::Origine::reference) {
                EXPECT_EQ(ia->lu, u8(a.champ));
            }
        }
    }
}

// Runs the server's filling and the workstation's on the same rows with the same lookup, so a
// difference in the result comes from the filling and not from the data.
TEST(InstanceEtCatalogue, LesAffichagesSeRemplissentPareil) {
    // The rows the references point to, as both sides find them.
    const std::map<std::string, Json> lignes = {
        {"enseignants/id/t1", Json{{"id", "t1"}, {"nom", "Diarra"}, {"nom_complet", "Moussa Diarra"}}},
        {"enseignants/id/t2", Json{{"id", "t2"}, {"nom", "Keïta"}, {"nom_complet", "Aminata Keïta"}}},
        {"classes/id/c1", Json{{"id", "c1"}, {"nom", "6e A"}}},
        {"roles/code/compta", Json{{"id", "r9"}, {"code", "compta"}, {"nom", "Comptable"}}},
        {"inscriptions/id/i1", Json{{"id", "i1"}, {"eleve_nom", "Awa Traoré"}, {"classe_nom", "6e A"}}},
    };
    // Finds a row by joining resource, key and value, as in "enseignants/id/t1". The role is filed
    // as "roles/code/compta", so it is found by its code and a search by its id "r9" gives null.
    // The pointer refers into the map, which outlives both resolvers.
    const auto trouver = [&](const std::string& ressource, const std::string& cle, const std::string& valeur) {
        const auto it = lignes.find(ressource + "/" + cle + "/" + valeur);
        return it == lignes.end() ? static_cast<const Json*>(nullptr) : &it->second;
    };
    const instance::Resolveur resoudre = trouver;
    // Adapts the same lookup to the workstation's signature: the value arrives as Json and is
    // turned to text first, and a row not found becomes nullopt instead of a null pointer.
    const ressources::LireReference lire = [&](const QString& ressource, const QString& cle, const Json& valeur) {
        const Json* l = trouver(u8(ressource), u8(cle), u8(valeurs::texte(valeur)));
        return l ? std::optional<Json>(*l) : std::nullopt;
    };

    // Each name must exist in both the catalogue and the schema, since the loop dereferences both
    // lookups directly.
    const std::pair<const char*, Json> cas[] = {
        {"remplacements", Json{{"absent", "t1"}, {"remplacant", "t2"}, {"classe", "c1"}}},
        {"creneaux", Json{{"classe", "c1"}, {"enseignant", "t2"}, {"jour", "mardi"}, {"nature", "td"}}},
        {"postes", Json{{"nom", "Caisse"}, {"role", "compta"}}},
        {"encaissements", Json{{"inscription", "i1"}, {"type_paiement", "mensualite"}, {"mode_paiement", "wave"}}},
    };
    for (const auto& [nom, ligne] : cas) {
        SCOPED_TRACE(nom);
        const ressources::Ressource& r = *ressources::trouver(QString::fromUtf8(nom));
        // Each side fills its own copy of the row, so neither can see what the other wrote.
        Json cote_serveur = ligne;
        instance::affichage::completer(*schema().trouver(nom), cote_serveur, resoudre);
        Json cote_poste = ligne;
        ressources::remplir_affichages(r, cote_poste, lire);
        for (const Affichage& a : r.affichages) {
            if (a.origine != Affichage::Origine::serveur) {
                EXPECT_EQ(cote_serveur[u8(a.cle)], cote_poste[u8(a.cle)]) << u8(a.cle);
                // Two displays left unfilled would compare equal as null, so when the row holds
                // the source field the result must also be non-empty. For "postes", the role
                // "compta" has to give some text.
                if (ligne.contains(u8(a.source))) {
                    EXPECT_FALSE(valeurs::vide(cote_poste[u8(a.cle)])) << u8(a.cle);
                }
            }
        }
    }
}

TEST(InstanceEtCatalogue, CapacitesLecturesEtCreationsIncompletes) {
    soutien::InstanceDemo instance;
    const QString jeton = instance.jeton();

    const auto capacites = instance.appeler("GET", "/capacites/");
    // The body is read next, so a failed answer stops the test here.
    ASSERT_EQ(capacites.statut, 200);
    std::set<std::string> annoncees;
    for (const Json& nom : capacites.json["ressources"]) {
        annoncees.insert(nom.get<std::string>());
    }
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        SCOPED_TRACE(u8(r.nom));
        EXPECT_TRUE(annoncees.count(u8(r.nom))) << "absente de /capacites/";
        // One row per page is enough: only the status and the shape of the answer are checked, and
        // an empty array passes.
        const auto liste = instance.appeler("GET", "/ressources/" + r.nom + "/?taille=1", nullptr, jeton);
        EXPECT_EQ(liste.statut, 200) << liste.corps.toStdString();
        EXPECT_TRUE(liste.json["results"].is_array());

        // A creation without its required fields is refused, each field named.
        if (!r.creation || r.lecture_seule) {
            continue;
        }
        const instance::Ressource& i = *schema().trouver(u8(r.nom));
        QStringList attendus;
        // Asks the catalogue which fields an empty row lacks, then keeps those without a default
        // in the schema; a field with a default is not expected in the refusal.
        for (const QString& cle : ressources::champs_manquants(r, Json::object())) {
            if (i.champ(u8(cle))->defaut.empty()) {
                attendus.append(cle);
            }
        }
        // With nothing left to demand, an empty creation has no refusal to expect, so none is
        // sent.
        if (attendus.isEmpty()) {
            continue;
        }
        // A resource with its own creation address is posted there, the others to their generic
        // list address.
        const QString adresse = r.url_creation.isEmpty() ? "/ressources/" + r.nom + "/" : r.url_creation;
        const auto refus = instance.appeler("POST", adresse, Json::object(), jeton);
        EXPECT_EQ(refus.statut, 400) << refus.corps.toStdString();
        // Each expected field must be a key of "champs"; further fields named by the server do not
        // fail the test.
        for (const QString& cle : attendus) {
            EXPECT_TRUE(refus.json["champs"].contains(u8(cle))) << "champ requis non nommé " << u8(cle);
        }
    }
}
