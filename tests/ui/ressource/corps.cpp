// CTest label: formulaire
// The body the form hands to its screen, what it says is missing, and the exchange with the
// screen: a disabled button until the screen refuses or closes.
#include "ui/ressource/soutien_formulaire.h"

#include "ui/kit/photo.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using formulaire::FormulaireRessource;
using ressources::Champ;
using ressources::Ressource;
using namespace soutien_formulaire;

namespace {

// The cast is unchecked: `cle` must be the key of a field the form builds as a QLineEdit, so not a
// long text, a choice or a photo.
QLineEdit* ligne_de(const FormulaireRessource& f, const QString& cle) { return static_cast<QLineEdit*>(f.widget(cle)); }

// What the form emitted, each body.
struct Ecoute {
    // The connection has no receiver object, so it lasts as long as the form, and the lambda holds
    // `this`: an `Ecoute` must stay where it was built, uncopied, for as long as its form may
    // emit.
    explicit Ecoute(FormulaireRessource& f) {
        QObject::connect(&f, &FormulaireRessource::enregistre, [this](const Json& c) { corps.push_back(c); });
    }
    std::vector<Json> corps;
};

}  // namespace

// Two bodies of the same form are compared, before and after a file is loaded, to show that the
// photo's address read from the row is never sent back as a value.
TEST(Corps, LaPhotoNePartQuAvecUnNouveauFichier) {
    soutien::DossierTemporaire dossier;
    const QString image = dossier.fichier(QStringLiteral("awa.png"));
    QImage petite(4, 4, QImage::Format_RGB32);
    petite.fill(Qt::red);
    ASSERT_TRUE(petite.save(image, "PNG"));
    const Ressource& r = eleves();
    FormulaireRessource f(r, nullptr, QString(),
                          Json{{"id", "p1"}, {"prenom", "Awa"}, {"photo", "https://ecole.example/media/awa.jpg"}});
    // The row carries an address under `photo`, yet with no new file the body has neither key, so
    // saving another field says nothing about the photo.
    Json corps = f.corps_du_formulaire();
    EXPECT_FALSE(corps.contains("photo"));
    EXPECT_FALSE(corps.contains("photo_base64"));
    auto* photo = static_cast<photo::ChampPhoto*>(f.widget("photo"));
    // The file a person picks in the system's dialog, which no test drives.
    photo->charger(image);
    ASSERT_FALSE(photo->base64.isEmpty());
    corps = f.corps_du_formulaire();
    EXPECT_FALSE(corps.contains("photo"));
    EXPECT_EQ(corps["photo_base64"], Json(json::utf8(photo->base64)));
    // The keys follow the catalogue's order.
    QStringList cles;
    for (auto it = corps.begin(); it != corps.end(); ++it) cles << QString::fromStdString(it.key());
    // `photo_base64` stands where `photo` is in the catalogue, between `classe` and `adresse`.
    // Fields the row lacks, such as `nom`, still have their key.
    EXPECT_EQ(cles, (QStringList{"prenom", "nom", "sexe", "date_naissance", "lieu_naissance", "nationalite",
                                 "matricule", "classe", "photo_base64", "adresse", "tuteur_nom", "tuteur_lien",
                                 "tuteur_telephone", "tuteur_quartier"}));
}

TEST(Corps, ChampsDeCreationEtChampsEnLectureSeule) {
    // One field of each kind: plain, asked for at creation only, and read-only.
    const Ressource r =
        ressource_de({Champ{.cle = "nom", .libelle = "Nom"},
                      Champ{.cle = "code", .libelle = "Code", .requis = true, .creation_seule = true},
                      Champ{.cle = "solde", .libelle = "Solde", .type = "entier", .lecture_seule = true}});
    struct Cas {
        Json ligne;
        // Serves both for the key's presence in the body and for its being named as missing:
        // `code` is required and left empty, so wherever it is sent it is also missing.
        bool code_envoye;
    };
    // A row counts as being created when it is null or its `id` is empty, even if it holds other
    // values; only the `id` "9" makes it an edit.
    for (const Cas& c : std::initializer_list<Cas>{
             {Json(), true}, {{{"id", ""}, {"solde", 10}}, true}, {{{"id", "9"}, {"solde", 10}}, false}}) {
        FormulaireRessource f(r, nullptr, QString(), c.ligne);
        const Json corps = f.corps_du_formulaire();
        EXPECT_EQ(corps.contains("code"), c.code_envoye) << c.ligne.dump();
        // Holds even for the rows that give `solde` the value 10.
        EXPECT_FALSE(corps.contains("solde")) << c.ligne.dump();
        EXPECT_EQ(f.manquants(corps).contains(QStringLiteral("Code")), c.code_envoye) << c.ligne.dump();
        if (!c.code_envoye) {
            // Never missing when editing, even given a body that lacks it.
            EXPECT_TRUE(f.manquants(Json::object()).isEmpty());
        }
    }
}

// The school is the last key of the body but the first name in the message: the two orders are
// separate, and each is checked.
TEST(Corps, CeQuiManqueEtSonOrdre) {
    MiroirDEcoles m(trois_ecoles());
    FormulaireRessource f(eleves(), &m.miroir);
    ASSERT_NE(f.choix_ecole, nullptr);
    Ecoute ecoute(f);
    Json corps = f.corps_du_formulaire();
    ASSERT_TRUE(corps.contains("ecole"));
    // Present but null: an unchosen school is still a key of the body, which is what lets it be
    // reported as missing.
    EXPECT_TRUE(corps["ecole"].is_null());
    // The last key: the school, after the fields.
    EXPECT_EQ((--corps.end()).key(), "ecole");
    EXPECT_FALSE(corps.contains("_annee"));
    // Spaces alone are nothing.
    taper(ligne_de(f, "prenom"), QStringLiteral("   "));
    // The press stops at the missing fields: nothing is emitted and the button stays enabled,
    // since no answer from the screen is awaited.
    cliquer(f.bouton_enregistrer);
    EXPECT_TRUE(ecoute.corps.empty());
    // The birth date starts empty: it is asked for like the other required fields.
    EXPECT_EQ(f.bandeau->texte(), QStringLiteral("À renseigner : École, Prénom, Nom, Sexe, Date de naissance, Classe"));
    // What the form itself finds missing is an « alerte »; a refusal by the screen is an « erreur
    // ».
    EXPECT_EQ(f.bandeau->ton, QStringLiteral("alerte"));
    EXPECT_TRUE(f.bouton_enregistrer->isEnabled());
    // A school chosen, then the names and the sex: the birth date and the class are left.
    ASSERT_TRUE(prendre(f.choix_ecole, QStringLiteral("e1")));
    EXPECT_EQ(f.ecole_du_formulaire(), QStringLiteral("e1"));
    taper(ligne_de(f, "prenom"), QStringLiteral("Awa"));
    taper(ligne_de(f, "nom"), QStringLiteral("Traoré"));
    ASSERT_TRUE(prendre(static_cast<QComboBox*>(f.widget("sexe")), QStringLiteral("F")));
    cliquer(f.bouton_enregistrer);
    EXPECT_EQ(f.bandeau->texte(), QStringLiteral("À renseigner : Date de naissance, Classe"));
    EXPECT_TRUE(ecoute.corps.empty());
    corps = f.corps_du_formulaire();
    EXPECT_EQ(corps["ecole"], Json("e1"));
    EXPECT_EQ(corps["sexe"], Json("F"));
    EXPECT_TRUE(corps["classe"].is_null());
    // Empty does not look the same for every field: null here and for `tuteur_lien`, but an empty
    // string for `adresse`, as for the `texte_long` field of the next test.
    EXPECT_TRUE(corps["lieu_naissance"].is_null());
    EXPECT_EQ(corps["adresse"], Json(""));
    EXPECT_TRUE(corps["tuteur_lien"].is_null());
}

TEST(Corps, LesValeursVidesDesChampsRequis) {
    const Ressource r = ressource_de({
        Champ{.cle = "t", .libelle = "Ligne", .requis = true},
        Champ{.cle = "l", .libelle = "Long", .type = "texte_long", .requis = true},
        Champ{.cle = "b", .libelle = "Case", .type = "bool", .requis = true},
        Champ{.cle = "rs", .libelle = "Plusieurs", .type = "refs", .requis = true, .choix = {{"1", "Un"}}},
        Champ{.cle = "r", .libelle = "Référence", .type = "ref", .requis = true, .ref = "classes"},
        Champ{.cle = "e", .libelle = "Entier", .type = "entier", .requis = true},
        Champ{.cle = "d", .libelle = "Décimal", .type = "decimal", .requis = true},
        Champ{.cle = "o", .libelle = "Facultatif"},
    });
    // Without a mirror; the required reference is never given a value here, so « Référence » stays
    // missing to the end.
    FormulaireRessource f(r, nullptr);
    taper(ligne_de(f, "t"), QStringLiteral("  "));
    taper(static_cast<QPlainTextEdit*>(f.widget("l")), QStringLiteral("   \n "));
    const Json corps = f.corps_du_formulaire();
    // Blanks are trimmed to null in a line and to "" in a long text; `manquants` must take both as
    // empty. `o` is null too, but being optional it is not named.
    EXPECT_TRUE(corps["t"].is_null());
    EXPECT_EQ(corps["l"], Json(""));
    EXPECT_TRUE(corps["o"].is_null());
    EXPECT_EQ(f.manquants(corps),
              (QStringList{"Ligne", "Long", "Case", "Plusieurs", "Référence", "Entier", "Décimal"}));
    // A whole number 0 is entered, as is a decimal 0.
    f.poser_valeur(r.champs[5], 0);
    f.poser_valeur(r.champs[6], 0);
    // The indices follow the list above: 2 is `b`, 3 is `rs`, 5 is `e`, 6 is `d`. A field inserted
    // before them shifts them all.
    f.poser_valeur(r.champs[2], true);
    f.poser_valeur(r.champs[3], Json::array({"1"}));
    const Json rempli = f.corps_du_formulaire();
    EXPECT_EQ(rempli["e"], Json(0));
    // A decimal leaves as text with two places, a whole number as a number: 0 gives "0.00" here
    // and 0 above.
    EXPECT_EQ(rempli["d"], Json("0.00"));
    EXPECT_EQ(f.manquants(rempli), (QStringList{"Ligne", "Long", "Référence"}));
}

TEST(Corps, EnregistrerAttendLaReponseDeLEcran) {
    const Ressource r = ressource_de({Champ{.cle = "nom", .libelle = "Nom", .requis = true},
                                      Champ{.cle = "note", .libelle = "Note", .type = "decimal"}});
    // On the heap, because the page deletes itself once finished; the QPointer turns null at that
    // moment, which the last line checks.
    QPointer<FormulaireRessource> f = new FormulaireRessource(r, nullptr);
    Ecoute ecoute(*f);
    int acceptee = 0;
    std::vector<int> fins;
    QObject::connect(f, &modale::Page::accepted, [&] { ++acceptee; });
    QObject::connect(f, &modale::Page::finished, [&](int resultat) { fins.push_back(resultat); });
    // Put there so that the empty banner after the press proves that a valid save clears the
    // previous message.
    f->dire(QStringLiteral("un vieux message"));
    taper(ligne_de(*f, "nom"), QStringLiteral("Devoir 1"));
    taper(ligne_de(*f, "note"), QStringLiteral("12,5"));
    cliquer(f->bouton_enregistrer);
    ASSERT_EQ(ecoute.corps.size(), 1u);
    // The comma typed in "12,5" becomes a point and the value is padded to two places: "12.50".
    EXPECT_EQ(ecoute.corps[0], (Json{{"nom", "Devoir 1"}, {"note", "12.50"}}));
    EXPECT_TRUE(f->bandeau->texte().isEmpty());
    EXPECT_FALSE(f->bouton_enregistrer->isEnabled());
    // While the screen has not answered, a second press sends nothing.
    cliquer(f->bouton_enregistrer);
    EXPECT_EQ(ecoute.corps.size(), 1u);
    // Refused: the reason in the form, the values kept, the button back.
    f->refuser(QStringLiteral("L'établissement a répondu : ce nom existe déjà."));
    EXPECT_EQ(f->bandeau->texte(), QStringLiteral("L'établissement a répondu : ce nom existe déjà."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_TRUE(f->bouton_enregistrer->isEnabled());
    EXPECT_EQ(ligne_de(*f, "nom")->text(), QStringLiteral("Devoir 1"));
    EXPECT_TRUE(fins.empty());
    cliquer(f->bouton_enregistrer);
    ASSERT_EQ(ecoute.corps.size(), 2u);
    EXPECT_EQ(ecoute.corps[1], ecoute.corps[0]);
    EXPECT_TRUE(f->bandeau->texte().isEmpty());
    // Taken: the page finishes as accepted, once, and goes.
    f->fermer();
    EXPECT_EQ(acceptee, 1);
    EXPECT_EQ(fins, std::vector<int>{1});
    // Read before the deferred deletion is delivered, while the form still exists.
    EXPECT_TRUE(f->bouton_enregistrer->isEnabled());
    // No event loop runs in the test, so the deletion posted by the page is delivered by hand;
    // without this the pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST(Corps, AnnulerRejetteLaPage) {
    QPointer<FormulaireRessource> f = new FormulaireRessource(eleves(), nullptr);
    Ecoute ecoute(*f);
    std::vector<int> fins;
    QObject::connect(f, &modale::Page::finished, [&](int resultat) { fins.push_back(resultat); });
    cliquer(f->bouton_annuler);
    // 0 is the result of a page given up, against 1 for one closed after its save was taken.
    EXPECT_EQ(fins, std::vector<int>{0});
    EXPECT_TRUE(ecoute.corps.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST(Corps, UneLigneLocaleAttendLeReseau) {
    const Ressource& r = eleves();
    // Only `_local` set to true shows the notice: a new row, a row without the key and one where
    // it is false do not.
    for (const auto& [ligne, attend] :
         std::initializer_list<std::pair<Json, bool>>{{Json(), false},
                                                      {{{"id", "p1"}}, false},
                                                      {{{"id", "p1"}, {"_local", false}}, false},
                                                      {{{"id", "p1"}, {"_local", true}}, true}}) {
        FormulaireRessource f(r, nullptr, QString(), ligne);
        // `isHidden` reads the label's own state; `isVisible` would be false in all four cases, as
        // the form is not shown.
        EXPECT_EQ(f.etat->isHidden(), !attend) << ligne.dump();
        EXPECT_EQ(f.etat->text(),
                  attend ? QStringLiteral("Cette ligne attend le retour du réseau pour partir.") : QString())
            << ligne.dump();
    }
}
