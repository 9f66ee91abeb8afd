// CTest label: catalogue
// The whole catalogue checked against itself: names, references, column keys, gestures, rights.
#include "catalogue/ressources.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace ressources;

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// The closed list of field types: verifier_champ refuses a type outside it, so a new type in the
// catalogue must be added here too.
const QSet<QString> TYPES = {"texte", "texte_long", "markdown", "entier", "decimal", "date", "date_facultative",
                             "heure", "bool",       "choix",    "ref",    "refs",    "photo"};
// The closed list of rights, checked by verifier_droits for reading, for writing and for each
// gesture.
const QSet<QString> DROITS_CONNUS = {"vie_scolaire",  "scolarite",           "direction",       "familles",
                                     "compta_saisie", "compta_recouvrement", "compta_resultats"};

// Columns the workstation computes itself, by resource.
QSet<QString> colonnes_calculees(const Ressource& r) {
    // These keys are neither fields nor display columns, so the column check accepts them by name,
    // for these two resources alone. Elsewhere the set is empty and such a column would count as
    // having no origin.
    if (r.nom == "budgets" || r.nom == "budgets-categorie") return {"montant_consomme", "consommation"};
    return {};
}

// Every key a row of that resource is known to carry: form fields, columns, display columns
// and their sources, the row label.
QSet<QString> cles_connues(const Ressource& r) {
    // Built from what the resource declares, not from real rows: `id` and the row label are known
    // without a matching field.
    QSet<QString> cles = {"id", r.libelle_ligne};
    for (const Champ& c : r.champs) cles.insert(c.cle);
    for (const Paire& p : r.colonnes) cles.insert(p.first);
    for (const Affichage& a : r.affichages) {
        cles.insert(a.cle);
        // A source may be left out, since only the reference and choice origins are required to
        // have one. The guard keeps an empty source from becoming a known key.
        if (!a.source.isEmpty()) cles.insert(a.source);
    }
    return cles;
}

// Tells the reference targets that are legitimate although trouver finds no resource under their
// name. The first test checks that no resource bears such a name, so a target is one or the other
// and never both.
bool liste_sans_entree(const QString& nom) { return LISTES_SANS_ENTREE.contains(nom); }

// A field of a form or of an action's small form.
void verifier_champ(const QString& ou, const Champ& c) {
    // The place and the key are attached to each failure below. The checks are EXPECT, so one run
    // reports every fault of the field.
    SCOPED_TRACE(s(ou + " / " + c.cle));
    EXPECT_FALSE(c.cle.isEmpty());
    EXPECT_FALSE(c.libelle.isEmpty());
    EXPECT_TRUE(TYPES.contains(c.type)) << s(c.type);
    if (c.type == "choix") {
        EXPECT_FALSE(c.choix.isEmpty()) << "un choix sans choix";
    }
    // A multiple field may draw on a referenced resource or on its own fixed choices; a single
    // `ref` has to name a target.
    if (c.type == "refs") {
        EXPECT_TRUE(!c.ref.isEmpty() || !c.choix.isEmpty());
    }
    if (c.type == "ref") {
        EXPECT_FALSE(c.ref.isEmpty());
    }
    if (c.type != "ref" && c.type != "refs") {
        EXPECT_TRUE(c.ref.isEmpty()) << "une référence sur un champ " << s(c.type);
    }
    if (!c.ref.isEmpty()) {
        // A reference must resolve to a resource or to a list without entry. For a resource, both
        // the label key and the value key must be keys its rows carry; `id`, for example, passes
        // for any target.
        const Ressource* cible = trouver(c.ref);
        EXPECT_TRUE(cible || liste_sans_entree(c.ref)) << "référence inconnue " << s(c.ref);
        if (cible) {
            EXPECT_TRUE(cles_connues(*cible).contains(c.ref_libelle)) << s(c.ref) << "." << s(c.ref_libelle);
            EXPECT_TRUE(cles_connues(*cible).contains(c.ref_cle)) << s(c.ref) << "." << s(c.ref_cle);
        } else if (liste_sans_entree(c.ref)) {
            // Such a list has no declared fields to compare with, so the label key is fixed to one
            // name. Its value key is not checked.
            EXPECT_EQ(c.ref_libelle, "libelle") << "une liste sans entrée se lit par son libellé";
        }
    }
    EXPECT_TRUE(c.ref_filtre.isEmpty() || c.ref_filtre == "cycles_de_l_ecole") << s(c.ref_filtre);
    EXPECT_TRUE(c.choix_filtre.isEmpty() || c.choix_filtre == "modes_paiement") << s(c.choix_filtre);
    if (c.choix_filtre == "modes_paiement") {
        // The filter works on the payment modes, so a field that names it must carry exactly that
        // list and not a list of its own.
        EXPECT_EQ(c.choix, MODES_PAIEMENT);
    }
    // Only a text default is compared, against the code of each pair and not its label. A default
    // of another kind, or none, is left alone.
    if (c.type == "choix" && c.defaut.is_string()) {
        bool trouve = false;
        for (const Paire& p : c.choix) trouve = trouve || p.first == json::chaine(c.defaut);
        EXPECT_TRUE(trouve) << "défaut hors des choix";
    }
    // Only a decimal field may choose its number of decimals; on any other type the value has to
    // stay at 2.
    if (c.type != "decimal") {
        EXPECT_EQ(c.decimales, 2);
    }
    // Two choices may not share a code, whatever the field type. Labels are not compared.
    QSet<QString> codes;
    for (const Paire& p : c.choix) {
        EXPECT_FALSE(codes.contains(p.first)) << "choix en double " << s(p.first);
        codes.insert(p.first);
    }
}

// An empty list of rights passes: the check concerns the names, not whether a right is required.
void verifier_droits(const QString& ou, const QStringList& droits) {
    for (const QString& d : droits) {
        EXPECT_TRUE(DROITS_CONNUS.contains(d)) << s(ou) << " : droit inconnu " << s(d);
    }
}

}  // namespace

// A first pass collects the names and checks the index, then a second examines each resource and
// follows its references into the others. The sets gathered for one resource (fields, display
// columns, columns) feed the later checks of the same turn, so their order matters.
TEST(Catalogue, LaTableSeTientElleMeme) {
    const auto& catalogue = CATALOGUE();
    // Without this stop an empty catalogue would pass, because the loops would have nothing to
    // check.
    ASSERT_FALSE(catalogue.isEmpty());

    QSet<QString> noms;
    for (const Ressource& r : catalogue) {
        EXPECT_FALSE(noms.contains(r.nom)) << "nom en double " << s(r.nom);
        noms.insert(r.nom);
        // Addresses are compared, so the index must point at the very element of the catalogue; an
        // equal copy would fail.
        EXPECT_EQ(PAR_NOM().value(r.nom), &r);
    }
    // Each name was found in the index above, so equal sizes mean that the index holds no name
    // besides them.
    EXPECT_EQ(PAR_NOM().size(), catalogue.size());
    for (const QString& liste : LISTES_SANS_ENTREE) {
        EXPECT_FALSE(noms.contains(liste)) << s(liste);
    }

    for (const Ressource& r : catalogue) {
        SCOPED_TRACE(s(r.nom));
        EXPECT_FALSE(r.titre.isEmpty());
        EXPECT_FALSE(r.description.isEmpty());
        EXPECT_FALSE(r.icone.isEmpty());
        EXPECT_TRUE(QSet<QString>({"scolarite", "systeme", "finances"}).contains(r.groupe)) << s(r.groupe);
        EXPECT_EQ(r.code(), "r:" + r.nom);
        verifier_droits(r.nom, r.droits_lecture);
        verifier_droits(r.nom, r.droits_ecriture);

        // Fields: distinct keys, each well formed.
        QSet<QString> champs;
        for (const Champ& c : r.champs) {
            EXPECT_FALSE(champs.contains(c.cle)) << "champ en double " << s(c.cle);
            champs.insert(c.cle);
            verifier_champ(r.nom, c);
        }
        // A read-only resource has nothing to send.
        if (r.lecture_seule)
            for (const Champ& c : r.champs) {
                EXPECT_TRUE(c.lecture_seule) << s(c.cle);
            }

        // Display columns: distinct, traced to where the server draws them.
        QSet<QString> affichages;
        for (const Affichage& a : r.affichages) {
            SCOPED_TRACE(s(a.cle));
            EXPECT_FALSE(affichages.contains(a.cle)) << "affichage en double";
            affichages.insert(a.cle);
            // A display column may share its key with a field only when that field is read-only;
            // otherwise the displayed text would take the place of a typed value.
            const Champ* champ = r.champ(a.cle);
            EXPECT_TRUE(!champ || champ->lecture_seule) << "un affichage qui écraserait un champ saisi";
            switch (a.origine) {
            case Affichage::Origine::reference: {
                // ASSERT leaves the whole test, not just this turn: after a failure here the
                // remaining resources are not examined.
                ASSERT_FALSE(a.source.isEmpty());
                const Ressource* cible = trouver(a.ref);
                EXPECT_TRUE(cible || liste_sans_entree(a.ref)) << "référence inconnue " << s(a.ref);
                if (cible) {
                    EXPECT_TRUE(cles_connues(*cible).contains(a.champ)) << s(a.ref) << "." << s(a.champ);
                }
                // The source need not be a form field. When it is one, it must be a single
                // reference to the same target through the same key, or the label shown would
                // belong to another row.
                if (const Champ* source = r.champ(a.source)) {
                    EXPECT_EQ(source->ref, a.ref) << "la source pointe ailleurs";
                    EXPECT_EQ(source->ref_cle, a.ref_cle);
                    EXPECT_EQ(source->type, "ref");
                }
                break;
            }
            case Affichage::Origine::choix: {
                const Champ* source = r.champ(a.source);
                // The label comes from the field's choices, so the field must exist; the stop also
                // protects the dereference on the next line.
                ASSERT_TRUE(source) << "libellé d'un choix sans champ " << s(a.source);
                EXPECT_EQ(source->type, "choix");
                EXPECT_TRUE(a.ref.isEmpty());
                break;
            }
            case Affichage::Origine::serveur: EXPECT_TRUE(a.ref.isEmpty()); break;
            }
        }

        // Columns: distinct keys, each a field, a computed column or a display column.
        QSet<QString> colonnes;
        const QSet<QString> calculees = colonnes_calculees(r);
        for (const Paire& p : r.colonnes) {
            EXPECT_FALSE(colonnes.contains(p.first)) << "colonne en double " << s(p.first);
            colonnes.insert(p.first);
            EXPECT_FALSE(p.second.isEmpty());
            // For `budgets`, `montant_consomme` passes through the computed set; any other key
            // must come from the fields or the display columns collected above.
            EXPECT_TRUE(champs.contains(p.first) || calculees.contains(p.first) || affichages.contains(p.first))
                << "colonne sans origine " << s(p.first);
        }
        // Every display column is shown, or names referenced rows elsewhere.
        for (const Affichage& a : r.affichages) {
            // Three uses count: a column of this table, the label key of a field that references
            // this resource, or the key read by a display column that does. The inner loops cover
            // the whole catalogue, this resource included, but not the small forms of gestures.
            bool servi = colonnes.contains(a.cle);
            for (const Ressource& autre : catalogue) {
                for (const Champ& c : autre.champs) servi = servi || (c.ref == r.nom && c.ref_libelle == a.cle);
                for (const Affichage& b : autre.affichages) servi = servi || (b.ref == r.nom && b.champ == a.cle);
            }
            EXPECT_TRUE(servi) << "affichage inutile " << s(a.cle);
        }

        // Order and row label name keys of the row.
        const QSet<QString> cles = cles_connues(r);
        // The order is a comma-separated list whose keys may carry a leading minus: `-date,nom` is
        // checked as `date` and `nom`. The loop takes a copy because the sign is removed in place.
        // One key of one resource is accepted by name without being declared.
        for (QString cle : r.ordre.split(',', Qt::SkipEmptyParts)) {
            if (cle.startsWith('-')) cle.remove(0, 1);
            EXPECT_TRUE(cles.contains(cle) || (r.nom == "lmd-decisions-jury" && cle == "fait_le"))
                << "ordre sur une clé inconnue " << s(cle);
        }

        // Documents: a row's document names the row; a group's names keys of the chosen row.
        if (!r.pdf.isEmpty()) {
            EXPECT_TRUE(r.pdf.startsWith("/ressources/" + r.nom + "/{id}/")) << s(r.pdf);
        }
        // A group document and its label go together: both set or both empty.
        EXPECT_EQ(r.pdf_groupe.isEmpty(), r.pdf_groupe_libelle.isEmpty());
        static const QRegularExpression accolades(QStringLiteral("\\{(\\w+)\\}"));
        // Each name in braces is looked up among the row's keys: `/x/{classe}/` requires `classe`.
        // A path without braces gives no match and passes.
        for (auto it = accolades.globalMatch(r.pdf_groupe); it.hasNext();) {
            const QString cle = it.next().captured(1);
            EXPECT_TRUE(cles.contains(cle)) << "document de groupe sur une clé inconnue " << s(cle);
        }
        EXPECT_TRUE(QSet<QString>({"", "creneau", "ecriture", "modele_document"}).contains(r.formulaire_special));
        EXPECT_TRUE(r.url_creation.isEmpty() || r.url_creation.startsWith('/'));
        EXPECT_GE(r.revision_ecriture, 0);

        // Gestures: `{id}` exactly for row gestures; every address under the API root.
        QSet<QString> libelles;
        for (const Action& a : r.actions) {
            SCOPED_TRACE(s(a.libelle));
            EXPECT_FALSE(libelles.contains(a.libelle)) << "geste en double";
            libelles.insert(a.libelle);
            EXPECT_TRUE(a.portee == "ligne" || a.portee == "liste") << s(a.portee);
            // Two booleans are compared, so both directions hold: a row gesture without `{id}`
            // fails, and so does a list gesture with it.
            EXPECT_EQ(a.url.contains("{id}"), a.portee == "ligne") << s(a.url);
            EXPECT_TRUE(a.url.startsWith('/') && a.url.endsWith('/')) << s(a.url);
            // Two address forms are accepted, with or without the `/ressources` prefix, but both
            // must carry this resource's own name.
            EXPECT_TRUE(a.url.startsWith("/ressources/" + r.nom + "/") || a.url.startsWith("/" + r.nom + "/"))
                << "un geste adressé à une autre ressource " << s(a.url);
            EXPECT_TRUE(a.methode == "POST" || a.methode == "PATCH") << s(a.methode);
            EXPECT_TRUE(a.role.isEmpty() || a.role == "principal" || a.role == "danger") << s(a.role);
            EXPECT_EQ(a.champ.isEmpty(), a.champ_libelle.isEmpty());
            // A gesture may ask for one text, or open a form, or ask for nothing.
            EXPECT_TRUE(a.champ.isEmpty() || a.champs.isEmpty()) << "un texte et un formulaire à la fois";
            EXPECT_TRUE(a.cle_des_lignes.isEmpty() || a.sur_la_liste());
            verifier_droits(r.nom + " / " + a.libelle, a.droits);
            QSet<QString> demandes;
            for (const Champ& c : a.champs) {
                EXPECT_FALSE(demandes.contains(c.cle));
                demandes.insert(c.cle);
                // A gesture's form obeys the same field rules as a resource's form; only the trace
                // differs, naming the gesture as well.
                verifier_champ(r.nom + " / " + a.libelle, c);
            }
        }
    }
}

TEST(Catalogue, LesGraphiquesNommentDesColonnesEtDesSeries) {
    const QSet<QString> genres = {"barres",   "histogramme",     "repartition", "disque",
                                  "groupees", "groupees_couche", "empile",      "empile_couche"};
    qsizetype total = 0;
    for (auto it = GRAPHES().cbegin(); it != GRAPHES().cend(); ++it) {
        SCOPED_TRACE(s(it.key()));
        const Ressource* r = trouver(it.key());
        ASSERT_TRUE(r) << "des graphiques pour une ressource inconnue";
        // Compares addresses: graphiques() must hand back the entry stored in GRAPHES(), not a
        // copy.
        EXPECT_EQ(&r->graphiques(), &it.value());
        QSet<QString> colonnes;
        for (const Paire& p : r->colonnes) colonnes.insert(p.first);
        for (const Graphe& g : it.value()) {
            SCOPED_TRACE(s(g.titre));
            ++total;
            EXPECT_TRUE(genres.contains(g.genre)) << s(g.genre);
            EXPECT_FALSE(g.titre.isEmpty());
            EXPECT_TRUE(noms_des_series().contains(g.serie));
            EXPECT_TRUE(g.mode.isEmpty() || g.mode == "detail" || g.mode == "eleve") << s(g.mode);
            // In the table's own grouping, a click filters columns the table shows.
            if (g.mode != "eleve") {
                // Charts in `eleve` mode are exempt; for the others each filter key must be a
                // column of the table, since keys known only as fields do not suffice here.
                for (const QString& c : g.filtre) {
                    EXPECT_TRUE(colonnes.contains(c)) << "filtre sur " << s(c);
                }
                if (!g.filtre_serie.isEmpty()) {
                    EXPECT_TRUE(colonnes.contains(g.filtre_serie)) << s(g.filtre_serie);
                }
            }
            // The prefix covers `empile` and `empile_couche`, whereas `groupees` is matched
            // exactly, so `groupees_couche` may not filter by series.
            EXPECT_TRUE(g.filtre_serie.isEmpty() || g.genre.startsWith("empile") || g.genre == "groupees")
                << "une série à filtrer sans barres empilées ni groupées";
        }
    }
    // Exact counts of resources with charts, of charts and of series: adding or removing one fails
    // here until the number is updated.
    EXPECT_EQ(GRAPHES().size(), 15);
    EXPECT_EQ(total, 34);
    EXPECT_EQ(noms_des_series().size(), 31);
    for (const QString& nom : GRAPHES_REPLIES()) {
        EXPECT_TRUE(trouver(nom)) << s(nom);
    }
}
