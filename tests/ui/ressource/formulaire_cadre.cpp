// CTest label: formulaire
// The frame of the form: a widget of the right class for every field of the catalogue, the
// blocks laid two by two or one by one, the titles, and the school and year choosers.
#include "ui/ressource/soutien_formulaire.h"

#include "api/client.h"
#include "soutien/acces/ressource.h"
#include "soutien/jour_des_essais.h"
#include "ui/kit/ecran.h"
#include "ui/kit/nombre.h"
#include "ui/kit/photo.h"
#include "ui/kit/selecteur.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>

using formulaire::FormulaireRessource;
using formulaire::Sorte;
using ressources::Champ;
using ressources::Ressource;
using namespace soutien_formulaire;

namespace {

// Compares the addresses of the meta-objects, so a subclass of T gives false, and so does a null
// pointer. It can tell apart only classes that carry Q_OBJECT: without that macro a class shares
// the staticMetaObject of its base.
template <class T> bool exactement(const QWidget* w) { return w && w->metaObject() == &T::staticMetaObject; }

// The class each kind must get, tested exactly (a subclass would be read as another sort).
struct Attendu {
    // Holds one instantiation of exactement<T>, which lets a single table cover widget classes
    // that differ by template argument.
    std::function<bool(const QWidget*)> classe;
    Sorte sorte;
};

// Maps a field type of the catalogue to the widget class and the sort the form must give it.
// "entier" and "decimal" share one class and sort; "choix" and "ref" share the sort but not the
// class.
Attendu attendu_pour(const QString& type) {
    static const QHash<QString, Attendu> TABLE = {
        {"photo", {exactement<photo::ChampPhoto>, Sorte::photo}},
        {"texte_long", {exactement<QPlainTextEdit>, Sorte::texte_long}},
        {"markdown", {exactement<formulaire::ChampMarkdown>, Sorte::markdown}},
        {"entier", {exactement<nombre::ChampNombre>, Sorte::nombre}},
        {"decimal", {exactement<nombre::ChampNombre>, Sorte::nombre}},
        {"date", {exactement<QDateEdit>, Sorte::date}},
        {"date_facultative", {exactement<formulaire::DateFacultative>, Sorte::date_facultative}},
        {"heure", {exactement<QTimeEdit>, Sorte::heure}},
        {"bool", {exactement<QCheckBox>, Sorte::case_a_cocher}},
        {"choix", {exactement<QComboBox>, Sorte::liste}},
        {"ref", {exactement<selecteur::Selecteur>, Sorte::liste}},
        {"refs", {exactement<formulaire::ChoixMultiples>, Sorte::multiples}},
    };
    // A type absent from the table, such as "texte" or the invented "couleur" used further down,
    // is expected to be a plain line edit. A new type with its own widget must therefore be added
    // above, or the catalogue walk fails on it.
    return TABLE.value(type, Attendu{exactement<QLineEdit>, Sorte::ligne});
}

// The label of a field's block, found above its widget (a muted line may follow the widget: the
// payment's month in words).
QString etiquette_de(const QWidget* widget) {
    const QWidget* bloc = widget->parentWidget();
    const auto* disposition = bloc ? qobject_cast<QVBoxLayout*>(bloc->layout()) : nullptr;
    const auto indice = [&] {
        // The count is tested first because itemAt(2) returns null when the layout has fewer
        // items, and the next line dereferences it.
        if (!disposition || disposition->count() != 3) return false;
        const auto* l = qobject_cast<QLabel*>(disposition->itemAt(2)->widget());
        return l && l->property("role").toString() == QLatin1String("discret");
    };
    // Accepted shapes are label then widget, or label, widget and a muted label. Three items whose
    // last is not a "discret" label are refused, as are four. The null test comes first because
    // the later terms use the layout.
    if (!disposition || (disposition->count() != 2 && !indice()) || disposition->itemAt(1)->widget() != widget)
        return QStringLiteral("(pas de bloc)");
    const auto* label = qobject_cast<QLabel*>(disposition->itemAt(0)->widget());
    return label ? label->text() : QStringLiteral("(pas d'étiquette)");
}

// Builds the form of one resource without a mirror and compares each input with the field at the
// same index. The ASSERT lines leave this function only, so the catalogue walk goes on with the
// next form after a failure.
void verifier_le_formulaire(const Ressource& r, const QString& ou) {
    FormulaireRessource f(r, nullptr);
    // Inputs and fields are paired by index below, so the loop has no meaning unless both lists
    // have the same length.
    ASSERT_EQ(f.saisies.size(), static_cast<size_t>(r.champs.size())) << ou.toStdString();
    for (qsizetype i = 0; i < r.champs.size(); ++i) {
        const Champ& champ = r.champs.at(i);
        // Names the place, the key and the type in each failure message, since one test goes
        // through dozens of forms.
        const std::string quoi =
            (ou + QStringLiteral(" / ") + champ.cle + QStringLiteral(" (") + champ.type + QStringLiteral(")"))
                .toStdString();
        const formulaire::Saisie& s = f.saisies.at(static_cast<size_t>(i));
        EXPECT_EQ(s.cle, champ.cle) << quoi;
        EXPECT_EQ(s.type, champ.type) << quoi;
        // A birth date starts empty, as an optional date does (today is nobody's).
        const bool naissance = champ.type == QLatin1String("date") && champ.cle.contains(QLatin1String("naissance"));
        // Only the expected widget changes for a birth date: the input's recorded type must still
        // be "date", as compared just above.
        const Attendu a = attendu_pour(naissance ? QStringLiteral("date_facultative") : champ.type);
        EXPECT_TRUE(a.classe(s.widget)) << quoi << " : " << s.widget->metaObject()->className();
        EXPECT_EQ(s.sorte, a.sorte) << quoi;
        EXPECT_EQ(etiquette_de(s.widget), champ.requis ? champ.libelle + QStringLiteral(" *") : champ.libelle) << quoi;
        if (champ.type == QLatin1String("choix")) {
            auto* liste = static_cast<QComboBox*>(s.widget);
            // The prompt entry is expected when the field is required and has neither a fixed nor
            // a computed default. It shifts the real choices by one: with choices A and B the list
            // holds 3 entries and A sits at index 1; without the prompt it holds 2 and A sits at
            // index 0.
            const bool choisir =
                champ.requis && champ.defaut.is_null() && champ.defaut_calcule == ressources::Calcul::aucun;
            const auto proposes = ressources::choix_proposes(champ);
            ASSERT_EQ(liste->count(), proposes.size() + (choisir ? 1 : 0)) << quoi;
            if (choisir) {
                EXPECT_EQ(liste->itemText(0), QStringLiteral("— Choisir —")) << quoi;
                // The prompt carries empty data, so leaving it selected cannot be mistaken for one
                // of the real values.
                EXPECT_EQ(liste->itemData(0).toString(), QString()) << quoi;
            } else if (!proposes.isEmpty()) {
                EXPECT_NE(liste->itemText(0), QStringLiteral("— Choisir —")) << quoi;
            }
            for (qsizetype k = 0; k < proposes.size(); ++k) {
                EXPECT_EQ(liste->itemText(k + (choisir ? 1 : 0)), proposes.at(k).second) << quoi;
                EXPECT_EQ(liste->itemData(k + (choisir ? 1 : 0)).toString(), proposes.at(k).first) << quoi;
            }
        }
        if (champ.type == QLatin1String("entier") || champ.type == QLatin1String("decimal")) {
            auto* n = static_cast<nombre::ChampNombre*>(s.widget);
            // A whole number has 0 decimals whatever the field's own decimales says; that setting
            // counts for "decimal" alone.
            EXPECT_EQ(n->decimales, champ.type == QLatin1String("entier") ? 0 : champ.decimales) << quoi;
            // Grouping of thousands follows the key of the field, not its type.
            EXPECT_EQ(n->grouper, nombre::est_un_montant(champ.cle)) << quoi;
        }
        if (champ.type == QLatin1String("refs")) {
            // A long list is cut at MAX_CASES boxes, so the expected count is the smaller of the
            // two numbers.
            EXPECT_EQ(static_cast<formulaire::ChoixMultiples*>(s.widget)->cases.size(),
                      static_cast<size_t>(std::min<qsizetype>(champ.choix.size(), formulaire::MAX_CASES)))
                << quoi;
        }
        // The cast also accepts classes derived from QLineEdit; testing the sort as well keeps
        // this check to plain text lines.
        if (auto* ligne = qobject_cast<QLineEdit*>(s.widget); ligne && s.sorte == Sorte::ligne) {
            EXPECT_EQ(ligne->isReadOnly(), champ.lecture_seule) << quoi;
        }
    }
}

}  // namespace

// Walks the whole catalogue and builds a form for each entry with fields, then one for each action
// with fields.
TEST(Cadre, UnWidgetParSorteDeChampPourTouteEntreeEtToutGesteDuCatalogue) {
    int formulaires = 0;
    QSet<QString> sortes;
    for (const Ressource& r : ressources::CATALOGUE()) {
        if (!r.champs.isEmpty()) {
            verifier_le_formulaire(r, r.nom);
            ++formulaires;
            // Types are gathered from the entries' own fields and not from those of the actions,
            // so the final check asks for each kind to occur in at least one entry.
            for (const Champ& c : r.champs) sortes.insert(c.type);
        }
        for (const ressources::Action& action : r.actions) {
            if (action.champs.isEmpty()) continue;
            // The form takes a Ressource, so the action's fields are wrapped in a temporary one.
            // What is not copied here, par_ecole for instance, keeps its default value.
            Ressource geste;
            geste.nom = r.nom;
            geste.titre = action.libelle;
            geste.groupe = r.groupe;
            geste.champs = action.champs;
            verifier_le_formulaire(geste, r.nom + QStringLiteral(" → ") + action.libelle);
            ++formulaires;
        }
    }
    // A floor on the count: with an empty or truncated catalogue the loops above would pass
    // without having checked much.
    EXPECT_GT(formulaires, 40);
    // Every kind of the vocabulary occurs in the catalogue, so the walk above saw each of them.
    for (const char* sorte : {"texte", "texte_long", "markdown", "entier", "decimal", "date", "date_facultative",
                              "heure", "bool", "choix", "ref", "refs", "photo"})
        EXPECT_TRUE(sortes.contains(QString::fromLatin1(sorte))) << sorte;
}

// Calls the widget builder directly, with no form around it, to check settings that depend on the
// field alone. The widgets get no parent here, so each one is deleted by hand.
TEST(Cadre, ReglagesDesWidgetsSelonLeChamp) {
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    auto* date =
        static_cast<QDateEdit*>(essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "d", .type = "date"}));
    EXPECT_EQ(date->date(), aujourdhui);
    EXPECT_TRUE(date->calendarPopup());
    EXPECT_EQ(date->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    delete date;
    auto* facultative = static_cast<formulaire::DateFacultative*>(
        essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "d", .type = "date_facultative"}));
    EXPECT_EQ(facultative->valeur(), std::nullopt);
    delete facultative;
    auto* long_ = static_cast<QPlainTextEdit*>(
        essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "c", .type = "texte_long"}));
    // Both heights are read on a widget that was never shown or laid out, so they must come from
    // the builder itself.
    EXPECT_EQ(long_->height(), 72);
    EXPECT_EQ(long_->minimumHeight(), 72);
    delete long_;
    auto* heure =
        static_cast<QTimeEdit*>(essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "h", .type = "heure"}));
    EXPECT_EQ(heure->displayFormat(), QStringLiteral("HH:mm"));
    delete heure;
    // Grouped amounts, plain counts; seven decimals kept, none for a whole number.
    for (const auto& [cle, type, decimales, groupe, attendues] :
         std::initializer_list<std::tuple<const char*, const char*, int, bool, int>>{
             {"montant_scolarite", "entier", 2, true, 0},
             {"frais_inscription", "entier", 2, true, 0},
             {"minutes_retard", "entier", 2, false, 0},
             {"coefficient", "decimal", 2, false, 2},
             {"annee", "entier", 2, false, 0},
             {"latitude", "decimal", 7, false, 7},
             {"ordre", "entier", 7, false, 0}}) {
        // The table gives the key, the type, the decimals of the field, then the expected grouping
        // and decimals. "ordre" asks for 7 decimals but is an "entier", so 0 is expected;
        // "montant_scolarite" and "minutes_retard" differ by their key alone, and only the first
        // is grouped.
        auto* n = static_cast<nombre::ChampNombre*>(
            essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = cle, .type = type, .decimales = decimales}));
        EXPECT_EQ(n->grouper, groupe) << cle;
        EXPECT_EQ(n->decimales, attendues) << cle;
        delete n;
    }
    // A required choice: "— Choisir —" first only without a default; not required: none.
    const ressources::Paires deux = {{"a", "A"}, {"b", "B"}};
    for (const auto& [requis, defaut, compte, premier] :
         std::initializer_list<std::tuple<bool, Json, int, const char*>>{
             {true, Json(), 3, "— Choisir —"}, {false, Json(), 2, "A"}, {true, Json("b"), 2, "A"}}) {
        auto* liste = static_cast<QComboBox*>(essai::Acces<FormulaireRessource>::_widget_pour(
            Champ{.cle = "c", .type = "choix", .requis = requis, .choix = deux, .defaut = defaut}));
        EXPECT_EQ(liste->count(), compte);
        EXPECT_EQ(liste->itemText(0), QString::fromUtf8(premier));
        // A default removes the prompt but is not selected at this stage: with default "b" the
        // list is A, B and index 0 is still A. Filling in defaults is the form's work, checked in
        // DefautsDUneCreation.
        EXPECT_EQ(liste->currentIndex(), 0);
        delete liste;
    }
    auto* vide = static_cast<QComboBox*>(
        essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "c", .type = "choix", .requis = true}));
    // With no choices at all the count follows the same sum as before: 0 choices plus 1 prompt.
    EXPECT_EQ(vide->count(), 1);
    delete vide;
    // Read-only: a line edit is made read-only here; any other kind is only disabled by the form.
    auto* ligne = static_cast<QLineEdit*>(
        essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "t", .lecture_seule = true}));
    EXPECT_TRUE(ligne->isReadOnly());
    delete ligne;
    auto* inconnu = essai::Acces<FormulaireRessource>::_widget_pour(Champ{.cle = "t", .type = "couleur"});
    // An unknown type falls back to an editable line edit rather than to no widget.
    EXPECT_TRUE(exactement<QLineEdit>(inconnu));
    EXPECT_FALSE(static_cast<QLineEdit*>(inconnu)->isReadOnly());
    delete inconnu;
}

namespace {

// A position in the grid: row, column, row span, column span, in the order getItemPosition fills
// them. {2, 0, 1, 2} is the third row, from the left, one row high and two columns wide.
struct Place {
    int rang, colonne, hauteur, largeur;
    bool operator==(const Place&) const = default;
};

// A block that is not in the grid gives {-1, -1, 0, 0}, which equals no expected place, so the
// comparison fails cleanly instead of reading unset numbers.
Place place_de(QGridLayout* grille, QWidget* bloc) {
    Place p{-1, -1, 0, 0};
    const int i = grille->indexOf(bloc);
    if (i >= 0) grille->getItemPosition(i, &p.rang, &p.colonne, &p.hauteur, &p.largeur);
    return p;
}

// A field of the default type, which takes one column; plein uses "texte_long", which takes the
// whole row.
Champ demi(const char* cle) { return Champ{.cle = cle, .libelle = cle}; }
Champ plein(const char* cle) { return Champ{.cle = cle, .libelle = cle, .type = "texte_long"}; }

}  // namespace

// Lays the same form out wide, narrow, then wide again, and checks the place of the blocks at the
// first two steps and the number of rows at all three.
TEST(Cadre, BlocsSurDeuxColonnesOuSurUne) {
    struct Cas {
        QList<Champ> champs;
        int rangs_deux;
        // Expected places in two columns, in the order of the blocks. Its size also serves as the
        // expected number of blocks.
        std::vector<Place> deux;
        int rangs_un;
    };
    // Last case traced: a takes the left of row 0; b is full and cannot start on the right, so it
    // takes row 1; c and d share row 2; e starts row 3. That makes 4 rows, against 5 in one
    // column, one for each block.
    const std::vector<Cas> cas = {
        {{}, 0, {}, 0},
        {{demi("a")}, 1, {{0, 0, 1, 1}}, 1},
        {{demi("a"), demi("b"), demi("c"), plein("d")}, 3, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 2}}, 4},
        // A half block followed by a full one leaves the right cell of its row empty.
        {{demi("a"), plein("b"), demi("c"), demi("d"), demi("e")},
         4,
         {{0, 0, 1, 1}, {1, 0, 1, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}},
         5},
    };
    // The rows the blocks take in the grid.
    const auto rangees = [](FormulaireRessource& f) {
        int n = 0;
        for (const auto& [bloc, large] : essai::acces(f)._blocs()) {
            const Place p = place_de(f.grille, bloc);
            // The row after the block's last one, so a block at row 2 of height 1 gives 3.
            // Counting from the blocks matters because rowCount() of a QGridLayout does not go
            // down when items leave it. A form without blocks gives 0.
            n = std::max(n, p.rang + p.hauteur);
        }
        return n;
    };
    // The window made narrower than two columns allow, then wide again, as a person drags its edge.
    const auto largeur = [](FormulaireRessource& f, int l) {
        f.resize(l, f.height());
        // Lets posted events, such as layout requests, run before the places are read.
        QCoreApplication::processEvents();
    };
    for (const Cas& c : cas) {
        FormulaireRessource f(ressource_de(c.champs), nullptr);
        // The form counts as shown for Qt, with real resize and layout events, but no window
        // appears on the screen.
        f.setAttribute(Qt::WA_DontShowOnScreen);
        f.resize(720, 600);
        soutien::montrer(f);
        ASSERT_EQ(essai::acces(f)._blocs().size(), c.deux.size());
        EXPECT_EQ(essai::acces(f)._colonnes(), 2);
        EXPECT_EQ(rangees(f), c.rangs_deux);
        for (size_t i = 0; i < c.deux.size(); ++i)
            EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[i].first), c.deux[i]) << i;
        largeur(f, FormulaireRessource::LARGEUR_DEUX_COLONNES - 40);
        // A minimum size could keep the window wider than asked; the check for one column would
        // then be made at the wrong width.
        ASSERT_LT(f.width(), FormulaireRessource::LARGEUR_DEUX_COLONNES);
        EXPECT_EQ(essai::acces(f)._colonnes(), 1);
        EXPECT_EQ(rangees(f), c.rangs_un);
        // In one column block i is at row i, and a full block also spans a single column.
        for (size_t i = 0; i < c.deux.size(); ++i)
            EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[i].first), (Place{static_cast<int>(i), 0, 1, 1}))
                << i;
        EXPECT_EQ(f.grille->columnStretch(0), 1);
        // The stretch of the second column must go back to 0, otherwise the empty column would
        // keep a share of the width.
        EXPECT_EQ(f.grille->columnStretch(1), 0);
        largeur(f, 720);
        EXPECT_EQ(essai::acces(f)._colonnes(), 2);
        EXPECT_EQ(rangees(f), c.rangs_deux);
        EXPECT_EQ(f.grille->columnStretch(1), 1);
    }
}

// Pins the threshold at its exact value: 520 still gives two columns and 519 gives one. The last
// step returns to 520 to check the change in the other direction.
TEST(Cadre, LaLargeurDe520GardeDeuxColonnes) {
    QWidget hote;
    hote.setAttribute(Qt::WA_DontShowOnScreen);
    hote.resize(1000, 800);
    hote.show();
    // The host is the parent and deletes the form, hence no delete in this test.
    auto* f =
        new FormulaireRessource(ressource_de({demi("a"), demi("b"), demi("c")}), nullptr, QString(), Json(), &hote);
    f->show();
    for (const auto& [largeur, colonnes, place_de_b] :
         std::initializer_list<std::tuple<int, int, Place>>{{700, 2, {0, 1, 1, 1}},
                                                            {520, 2, {0, 1, 1, 1}},
                                                            {519, 1, {1, 0, 1, 1}},
                                                            {300, 1, {1, 0, 1, 1}},
                                                            {520, 2, {0, 1, 1, 1}}}) {
        f->resize(largeur, 600);
        // If a minimum width held the form back, the expectations below would be about another
        // width than the one in the table.
        ASSERT_EQ(f->width(), largeur);
        EXPECT_EQ(essai::acces(f)._colonnes(), colonnes) << largeur;
        // Block 1 is b: to the right of a in two columns, under it in one. It is read straight
        // after resize(), without processing events, so the blocks must be moved by the resize
        // itself.
        EXPECT_EQ(place_de(f->grille, essai::acces(f)._blocs()[1].first), place_de_b) << largeur;
    }
}

TEST(Cadre, UnRedimensionnementAvantLesBlocsNeChangeRien) {
    // During the construction, as soon as the form adopts its first child (the school chooser,
    // built before any field), a resize to one column arrives.
    struct Sonde : QObject {
        // Makes the probe act once, on the first child, although the form goes on adopting others.
        bool vu = false;
        // Starts at -1, which differs from the expected 0, so a probe that never ran cannot pass
        // for a good result.
        int colonnes = -1;
        int places = -1;
        // Installed on the application, the filter sees the events of every object. qobject_cast
        // relies on the virtual metaObject(), so it recognises the form only once its base
        // constructors are done.
        bool eventFilter(QObject* objet, QEvent* evenement) override {
            if (!vu && evenement->type() == QEvent::ChildAdded) {
                if (auto* f = qobject_cast<FormulaireRessource*>(objet)) {
                    vu = true;
                    QResizeEvent etroit(QSize(300, 400), QSize(800, 600));
                    // sendEvent delivers at once, so the form handles the resize in the middle of
                    // its constructor. Only the event says 300 wide; the widget keeps its own
                    // size.
                    QCoreApplication::sendEvent(f, &etroit);
                    colonnes = essai::acces(f)._colonnes();
                    // A missing grid gives -1 and an empty one gives 0; the test wants the grid to
                    // exist already and to hold nothing.
                    places = f->grille ? f->grille->count() : -1;
                }
            }
            // Returning false lets the event go on to its target, so the construction is watched
            // but not altered.
            return false;
        }
    } sonde;
    MiroirDEcoles m(trois_ecoles());
    // Installed just around the construction, so that no other object of the test feeds the probe.
    qApp->installEventFilter(&sonde);
    FormulaireRessource f(eleves(), &m.miroir);
    qApp->removeEventFilter(&sonde);
    ASSERT_TRUE(sonde.vu);
    EXPECT_EQ(sonde.colonnes, 0);
    EXPECT_EQ(sonde.places, 0);
    // The early resize must leave no trace: once built, the form picks two columns from its real
    // width.
    EXPECT_EQ(essai::acces(f)._colonnes(), 2);
    // School, then the year of the lists and the first name side by side.
    EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[1].first), (Place{1, 0, 1, 1}));
    EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[2].first), (Place{1, 1, 1, 1}));
}

// A null row means a creation, any other a modification. For a modification the title is the row's
// name; an empty name and a missing one both fall back to "Modifier".
TEST(Cadre, TitresSelonLaCreationOuLaModification) {
    const Ressource& r = eleves();
    struct Cas {
        Json ligne;
        const char* titre;
        const char* sous_titre;
        const char* court;
        const char* courant;
    };
    for (const Cas& c : std::initializer_list<Cas>{
             {Json(), "Nouvel élève", "Les élèves, leur classe et leur tuteur", "Nouveau", ""},
             {{{"id", 12}, {"nom_complet", "Awa Traoré"}}, "Awa Traoré", "Élèves", "Modifier", "12"},
             {{{"id", "x"}, {"nom_complet", ""}}, "Modifier", "Élèves", "Modifier", "x"},
             {{{"id", "x"}}, "Modifier", "Élèves", "Modifier", "x"}}) {
        FormulaireRessource f(r, nullptr, QString(), c.ligne);
        EXPECT_EQ(f.titre->text(), QString::fromUtf8(c.titre));
        EXPECT_EQ(f.sous_titre->text(), QString::fromUtf8(c.sous_titre));
        EXPECT_EQ(f.titre_court(), QString::fromUtf8(c.court));
        // The identifier is kept as text: the number 12 becomes "12", and a creation has an empty
        // one.
        EXPECT_EQ(f.courant, QString::fromUtf8(c.courant));
        EXPECT_EQ(f.bouton_annuler->text(), QStringLiteral("Annuler"));
        EXPECT_EQ(f.bouton_enregistrer->text(), QStringLiteral("Enregistrer"));
        EXPECT_EQ(f.bouton_enregistrer->property("role").toString(), QStringLiteral("principal"));
        EXPECT_TRUE(f.bouton_enregistrer->isDefault());
        EXPECT_EQ(f.etat->objectName(), QStringLiteral("SousTitre"));
    }
}

// Checks when the school and year choosers appear, what they offer and where they stand. The
// mirrors are declared before the forms that receive their address, so they outlive them.
TEST(Cadre, ChoixDeLEcoleEtDeLAnneeDesListes) {
    MiroirDEcoles trois(trois_ecoles());
    MiroirDEcoles une(Json::array({{{"id", "e1"}, {"nom", "Collège Amadou"}}}));
    const Ressource& r = eleves();
    {
        FormulaireRessource f(r, &trois.miroir);
        ASSERT_NE(f.choix_ecole, nullptr);
        // Three schools plus a first entry "—" whose data is empty.
        ASSERT_EQ(f.choix_ecole->count(), 4);
        QStringList textes, donnees;
        for (int i = 0; i < 4; ++i) {
            textes << f.choix_ecole->itemText(i);
            donnees << f.choix_ecole->itemData(i).toString();
        }
        // By name: the empty name sorts first and shows its identifier.
        EXPECT_EQ(textes, (QStringList{"—", "e3", "Collège Amadou", "Lycée Zoumana"}));
        EXPECT_EQ(donnees, (QStringList{"", "e3", "e1", "e2"}));
        EXPECT_EQ(f.choix_ecole->recherche()->placeholderText(), QStringLiteral("École…"));
        ASSERT_GE(essai::acces(f)._blocs().size(), 3u);
        EXPECT_EQ(essai::acces(f)._blocs()[0].first, f.choix_ecole->parentWidget());
        // The second member of a block tells whether it takes the whole row: true for the school,
        // hence the span of 2 below, and false for the year.
        EXPECT_TRUE(essai::acces(f)._blocs()[0].second);
        EXPECT_EQ(etiquette_de(f.choix_ecole), QStringLiteral("École *"));
        EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[0].first), (Place{0, 0, 1, 2}));
        // The pupils refer to classes, which live in a year: the year of the lists comes next, on
        // one column.
        ASSERT_NE(f.choix_annee, nullptr);
        EXPECT_EQ(f.choix_annee->objectName(), QStringLiteral("choix_annee"));
        EXPECT_EQ(f.choix_annee->recherche()->placeholderText(), QStringLiteral("Année…"));
        EXPECT_EQ(essai::acces(f)._blocs()[1].first, f.choix_annee->parentWidget());
        EXPECT_FALSE(essai::acces(f)._blocs()[1].second);
        EXPECT_EQ(etiquette_de(f.choix_annee), QStringLiteral("Année scolaire des listes"));
        EXPECT_EQ(place_de(f.grille, essai::acces(f)._blocs()[1].first), (Place{1, 0, 1, 1}));
        // The two choosers are blocks but not inputs, so saisies still matches the catalogue's
        // fields one for one.
        EXPECT_EQ(f.saisies.size(), static_cast<size_t>(r.champs.size()));
    }
    // A school given, a modification, a single school, no mirror: no school chooser.
    EXPECT_EQ(FormulaireRessource(r, &trois.miroir, QStringLiteral("e1")).choix_ecole, nullptr);
    // A row is enough to make it a modification, even with three schools to choose from.
    EXPECT_EQ(FormulaireRessource(r, &trois.miroir, QString(), Json{{"id", "p1"}}).choix_ecole, nullptr);
    EXPECT_EQ(FormulaireRessource(r, &une.miroir).choix_ecole, nullptr);
    EXPECT_EQ(FormulaireRessource(r, nullptr).choix_ecole, nullptr);
    EXPECT_EQ(FormulaireRessource(r, nullptr).choix_annee, nullptr);
    // A resource not kept by school never asks for one.
    Ressource sans_ecole = r;
    // Changed on a copy, because r refers to the shared entry of the catalogue.
    sans_ecole.par_ecole = false;
    EXPECT_EQ(FormulaireRessource(sans_ecole, &trois.miroir).choix_ecole, nullptr);
    // A resource with its own school-year field never gets the year of the lists.
    const Ressource* classes = ressources::trouver(u"classes");
    ASSERT_NE(classes, nullptr);
    FormulaireRessource classe(*classes, &trois.miroir);
    // The form finds its own school-year field, and that field makes the separate chooser
    // needless.
    ASSERT_NE(essai::acces(classe)._annee_du_formulaire_champ(), nullptr);
    EXPECT_EQ(essai::acces(classe)._annee_du_formulaire_champ()->ref, QStringLiteral("annees-scolaires"));
    EXPECT_EQ(classe.choix_annee, nullptr);
    // Without a reference to yearly rows, none either.
    EXPECT_EQ(
        FormulaireRessource(ressource_de({demi("a"), Champ{.cle = "e", .type = "ref", .ref = "eleves"}}), &trois.miroir)
            .choix_annee,
        nullptr);
    // A "refs" to classes brings the year chooser as a "ref" does; the reference to "eleves" just
    // above did not.
    EXPECT_NE(FormulaireRessource(ressource_de({Champ{.cle = "c", .type = "refs", .ref = "classes"}}), &trois.miroir)
                  .choix_annee,
              nullptr);
}

// Checks the order of precedence: the defaults passed by the screen win over the catalogue's, and
// they apply to a creation only.
TEST(Cadre, DefautsDUneCreation) {
    Champ calcule{.cle = "libelle", .libelle = "Libellé", .defaut_calcule = ressources::Calcul::libelle_annee};
    const Ressource r = ressource_de({Champ{.cle = "a", .libelle = "A", .defaut = "du catalogue"},
                                      Champ{.cle = "b", .libelle = "B", .defaut = "du catalogue"}, calcule,
                                      Champ{.cle = "n", .libelle = "N", .type = "entier", .defaut = 3}});
    // The key "inconnue" matches no field; the form must still be built and simply not use it.
    const Json defauts = {{"a", "de l'écran"}, {"inconnue", "rien"}};
    FormulaireRessource creation(r, nullptr, QString(), Json(), nullptr, defauts);
    EXPECT_EQ(lu(creation, r.champs[0]), Json("de l'écran"));
    EXPECT_EQ(lu(creation, r.champs[1]), Json("du catalogue"));
    // The expected label is computed with the catalogue's own function, so the test does not
    // depend on the year in which it runs.
    EXPECT_EQ(lu(creation, r.champs[2]), Json(json::utf8(ressources::defaut_libelle_annee())));
    EXPECT_EQ(lu(creation, r.champs[3]), Json(3));
    // A modified row never receives defaults, even for what it leaves empty.
    FormulaireRessource modification(r, nullptr, QString(), Json{{"id", "1"}}, nullptr, defauts);
    // Fixed, computed and passed defaults must all stay out: filling an absent value here would
    // show the user something the row does not contain.
    for (const Champ& c : r.champs) EXPECT_TRUE(lu(modification, c).is_null()) << c.cle.toStdString();
}

namespace {

// The least a screen needs to be created: peupler does nothing, because the test uses the screen
// only as a parent that has a client.
struct EcranDEssai : ecran::EcranMetier {
    using ecran::EcranMetier::EcranMetier;
    void peupler(const ecran::Demande&) override {}
};

}  // namespace

TEST(Cadre, LAnneeRegardeeVientDuClientDeLEcranQuiOuvre) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranDEssai ecran_(QStringLiteral("Élèves"), &client, nullptr);
    // No year on the client: no year filter.
    EXPECT_EQ(FormulaireRessource(eleves(), nullptr, QString(), Json(), &ecran_).annee_regardee, std::nullopt);
    annees::AnneeRegardee archive;
    archive.libelle = QStringLiteral("2023-2024");
    archive.ids = {QStringLiteral("a1"), QStringLiteral("a2")};
    // One label covers a separate year identifier for each school: "2023-2024" is a1 for e1 and a2
    // for e2.
    archive.par_ecole = {{QStringLiteral("e1"), QStringLiteral("a1")}, {QStringLiteral("e2"), QStringLiteral("a2")}};
    client.annee = archive;
    // The whole structure is compared, so the identifiers and the table by school must arrive
    // along with the label. The form is a new one, built after the client's year was set.
    EXPECT_EQ(FormulaireRessource(eleves(), nullptr, QString(), Json(), &ecran_).annee_regardee, archive);
    // A parent that is no screen, or none, has no client.
    QWidget autre;
    EXPECT_EQ(FormulaireRessource(eleves(), nullptr, QString(), Json(), &autre).annee_regardee, std::nullopt);
    EXPECT_EQ(FormulaireRessource(eleves(), nullptr).annee_regardee, std::nullopt);
}
