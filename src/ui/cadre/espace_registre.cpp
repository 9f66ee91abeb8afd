// The registry of the workspace's menu screens: its own screens, the teacher's and the
// establishment's, merged once in registry order, the built ones in place of their placeholders;
// the placeholder of a screen not on this workstation yet; and the gesture tables (the buttons
// and the button texts that carry each gesture, and what the status bar says when none does).
#include "ui/cadre/espace.h"
#include "ui/cadre/inscriptions.h"

#include "ui/etablissement/equipe.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/passage.h"

#include "ui/enseignant/accueil.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/cahier.h"
#include "ui/enseignant/classes.h"
#include "ui/enseignant/horaires.h"
#include "ui/enseignant/notes.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/registre.h"
#include "ui/paie/paie.h"
#include "ui/profil/profil.h"

#include <QLabel>
#include <QVBoxLayout>

namespace espace {

namespace {

// A screen not built yet: its placeholder, titled as its entry.
Fabrique a_venir(const QString& code, const QString& titre) {
    // Code and title are captured by value because the factory is kept in a static registry, long
    // after the arguments are gone. No widget is made until the factory is called.
    return [code, titre](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<ecran::EcranMetier*>(new EcranAVenir(code, titre, client, capacites, cache));
    };
}

// Keeps the order of the list it is given, and that order becomes the rank of each screen in the
// registry.
Registre avec_titres(const QList<std::pair<QString, QString>>& titres) {
    Registre r;
    for (const auto& [code, titre] : titres) r.append({code, a_venir(code, titre)});
    return r;
}

// A built screen in place of its placeholder, at the placeholder's rank.
template <class E> void construit(Registre& r, const QString& code) {
    // Only replaces: a code missing from `r` changes nothing, so a screen needs its line in the
    // title list before it can be built here. The title given there serves the placeholder alone.
    for (auto& entree : r)
        if (entree.first == code) entree.second = fabrique<E>();
}

// The workspace's own screens, in registry order.
const Registre& propres() {
    // Built once, at the first call, then shared by reference. The inner `r` is a separate,
    // modifiable list that ends up as the constant one.
    static const Registre r = [] {
        // The order of these lines fixes the ranks, since the steps that follow swap factories
        // without moving entries. `classes` and `cahier` are still placeholders when this function
        // returns; `ECRANS` replaces them by merging in the teacher's screens.
        Registre r = avec_titres({
            {QStringLiteral("accueil"), QStringLiteral("Accueil")},
            {QStringLiteral("classes"), QStringLiteral("Mes classes")},
            {QStringLiteral("emploi_du_temps"), QStringLiteral("Emploi du temps")},
            {QStringLiteral("notes"), QStringLiteral("Notes")},
            {QStringLiteral("appel"), QStringLiteral("Appel")},
            {QStringLiteral("grand_livre"), QStringLiteral("Grand livre")},
            {QStringLiteral("cahier"), QStringLiteral("Cahier de textes")},
            {QStringLiteral("equipe"), QStringLiteral("Équipe pédagogique")},
            {QStringLiteral("paie"), QStringLiteral("Paie")},
            {QStringLiteral("profil"), QStringLiteral("Profil")},
            {QStringLiteral("passage_annee"), QStringLiteral("Passage d'année")},
        });
        construit<accueil::EcranAccueil>(r, QStringLiteral("accueil"));
        // `Espace::_ecran_pour` may answer this code with the agenda of time slots before it looks
        // here, so this screen serves when that resource isn't available.
        construit<horaires::EcranHoraires>(r, QStringLiteral("emploi_du_temps"));
        construit<ui::grand_livre::EcranGrandLivre>(r, QStringLiteral("grand_livre"));
        construit<notes::EcranNotes>(r, QStringLiteral("notes"));
        construit<appel::EcranAppel>(r, QStringLiteral("appel"));
        construit<ui::equipe::EcranEquipe>(r, QStringLiteral("equipe"));
        construit<ui::paie::EcranPaie>(r, QStringLiteral("paie"));
        construit<ui::passage::EcranPassage>(r, QStringLiteral("passage_annee"));
        construit<ui::profil::EcranProfil>(r, QStringLiteral("profil"));
        return r;
    }();
    return r;
}

// The teacher's screens built on this workstation, which take their placeholder's place.
const Registre& ecrans_de_l_enseignant() {
    // The order of these two doesn't matter: both codes already have a rank in `propres`, and
    // `fusionner` keeps it.
    static const Registre r = {
        {QStringLiteral("classes"), fabrique<ui::classes::EcranClasses>()},
        {QStringLiteral("cahier"), fabrique<ui::cahier::EcranCahier>()},
    };
    return r;
}

// The establishment screens, in their own order: those their module declares, the others as
// placeholders.
const Registre& etablissement() {
    // Screens declared by the module replace the placeholder of the same code at its rank; one
    // whose code isn't listed here is added after them. A screen the module doesn't declare stays
    // visible as a placeholder.
    static const Registre r = fusionner(avec_titres({
                                            {QStringLiteral("encaissements"), QStringLiteral("Encaissements")},
                                            {QStringLiteral("impayes"), QStringLiteral("Impayés")},
                                            {QStringLiteral("finances"), QStringLiteral("Finances")},
                                            {QStringLiteral("rentabilite"), QStringLiteral("Rentabilité")},
                                            {QStringLiteral("eleves"), QStringLiteral("Élèves")},
                                            {QStringLiteral("parents"), QStringLiteral("Familles")},
                                            {QStringLiteral("direction"), QStringLiteral("Direction")},
                                            {QStringLiteral("ecoles"), QStringLiteral("Écoles")},
                                            {QStringLiteral("enseignants"), QStringLiteral("Enseignants")},
                                            {QStringLiteral("absences"), QStringLiteral("Absences")},
                                            {QStringLiteral("configuration"), QStringLiteral("Configuration")},
                                            {QStringLiteral("administration"), QStringLiteral("Administration")},
                                            {QStringLiteral("notifications"), QStringLiteral("Notifications")},
                                        }),
                                        ui::etablissement::ECRANS_ETABLISSEMENT());
    return r;
}

}  // namespace

// ---- Registry ------------------------------------------------------------------------------

Registre fusionner(const Registre& propres_, const Registre& etablissement_) {
    // Works on a copy, so neither source registry changes. Merging `b, c` into `a, b` gives `a, b,
    // c`: `b` keeps its second rank but takes the new factory, and `c` goes to the end.
    Registre r = propres_;
    for (const auto& [code, fabrique_] : etablissement_) {
        bool remplace = false;
        for (auto& entree : r) {
            if (entree.first == code) {
                entree.second = fabrique_;
                remplace = true;
                break;
            }
        }
        // A new code is appended at once, so a second entry with that code later in the same list
        // replaces it and no duplicate is added.
        if (!remplace) r.append({code, fabrique_});
    }
    return r;
}

const Registre& ECRANS() {
    // The initialiser runs once, at the first call. Nothing it calls may come back to `ECRANS`,
    // `fabrique_de` or `codes_du_registre`: re-entering a static while it is being initialised is
    // undefined behaviour.
    static const Registre r = [] {
        // The pages the screens open are registered with the screens themselves.
        inscriptions::inscrire_les_pages();
        // On a shared code the later registry wins: the teacher's screens over the workspace's
        // own, then the establishment's over both. Swapping the arguments would put placeholders
        // back over built screens and change the ranks.
        return fusionner(fusionner(propres(), ecrans_de_l_enseignant()), etablissement());
    }();
    return r;
}

// Codes come in registry order, so a change of rank in the title lists shows here too.
QStringList codes_du_registre() {
    QStringList codes;
    for (const auto& entree : ECRANS()) codes.append(entree.first);
    return codes;
}

// The pointer leads into the static registry, which isn't modified once built, so it can be kept
// without owning it. An unknown code gives null, which callers must test, as `_ecran_pour` does
// before copying the factory.
const Fabrique* fabrique_de(const QString& code) {
    for (const auto& entree : ECRANS())
        if (entree.first == code) return &entree.second;
    return nullptr;
}

EcranAVenir::EcranAVenir(const QString& code_, const QString& titre, api::client::ClientApi* client,
                         const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(titre, client, capacites, cache, parent),
      code(code_) {
    // The stretch added after the sentence takes the remaining height and keeps the text at the
    // top.
    corps->addWidget(discret(PHRASE));
    corps->addStretch(1);
}

// Left empty on purpose: the placeholder's only content is set in the constructor, so a load has
// nothing to fill in and the request is ignored.
void EcranAVenir::peupler(const ecran::Demande&) {}

// ---- Gesture tables ------------------------------------------------------------------------

const QList<std::pair<QString, QList<page::Bouton>>>& BOUTONS_DES_GESTES() {
    // Each gesture maps to a list, so several buttons can carry one gesture, though each has a
    // single one here. `chercher` has no entry: among these tables it appears only in `ABSENTS`.
    static const QList<std::pair<QString, QList<page::Bouton>>> t = {
        {QStringLiteral("nouveau"), {page::Bouton::nouveau}},
        {QStringLiteral("modifier"), {page::Bouton::modifier}},
        {QStringLiteral("supprimer"), {page::Bouton::supprimer}},
        {QStringLiteral("ouvrir"), {page::Bouton::ouvrir}},
        {QStringLiteral("pdf"), {page::Bouton::imprimer}},
        {QStringLiteral("exporter"), {page::Bouton::exporter}},
        {QStringLiteral("importer"), {page::Bouton::importer}},
        {QStringLiteral("graphique"), {page::Bouton::graphique}},
    };
    return t;
}

const TableDesGestes& LIBELLES_DES_GESTES() {
    // Covers only the gestures that a button can also carry by its text. `pdf` has five wordings
    // because screens name the document differently, as with a receipt or a preview. A button
    // reworded on a screen needs its new text here to stay tied to the gesture.
    static const TableDesGestes t = {
        {QStringLiteral("exporter"), {QStringLiteral("Exporter")}},
        {QStringLiteral("importer"), {QStringLiteral("Importer")}},
        {QStringLiteral("pdf"),
         {QStringLiteral("PDF"), QStringLiteral("Imprimer"), QStringLiteral("Voir le reçu"),
          QStringLiteral("Voir la fiche PDF"), QStringLiteral("Aperçu")}},
        {QStringLiteral("graphique"), {QStringLiteral("Graphique")}},
    };
    return t;
}

const QList<std::pair<QString, QString>>& ABSENTS() {
    // Holds every gesture of the two tables above, plus `chercher`. A gesture added to either of
    // them needs its sentence here too, under the same key, or the status bar has nothing to say
    // for it.
    static const QList<std::pair<QString, QString>> t = {
        {QStringLiteral("nouveau"), QStringLiteral("Rien à créer sur cet écran")},
        {QStringLiteral("modifier"), QStringLiteral("Choisissez une ligne à modifier")},
        {QStringLiteral("supprimer"), QStringLiteral("Rien à supprimer ici")},
        {QStringLiteral("ouvrir"), QStringLiteral("Choisissez une ligne à ouvrir")},
        {QStringLiteral("pdf"), QStringLiteral("Pas de document pour cet écran")},
        {QStringLiteral("exporter"), QStringLiteral("Pas de tableau à exporter ici")},
        {QStringLiteral("importer"), QStringLiteral("Pas d'import sur cet écran")},
        {QStringLiteral("graphique"), QStringLiteral("Pas de graphique sur cet écran")},
        {QStringLiteral("chercher"), QStringLiteral("Pas de recherche sur cet écran")},
    };
    return t;
}

}  // namespace espace
