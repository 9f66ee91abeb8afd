/*
 * Builds the two account forms on a shared base and turns a refused request into a sentence for
 * the banner. The base lays out an empty grid and two buttons; each page's constructor then adds
 * its rows with champ(). A click on the save button runs the page's own enregistrer(), which reads
 * the entries and hands a body to envoyer(). That method catches both kinds of failure and
 * displays them itself, so a page only has to test whether it got an answer: it closes with one
 * and stays open without.
 */
#include "ui/profil/profil_pages.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::profil {

// For a body {"code": 3, "email": ["A.", "B."], "telephone": "C."} the number is skipped and the
// sentence is "A. B. C.".
QString _erreurs(const ErreurApi& erreur) {
    QStringList morceaux;
    if (erreur.corps.is_object()) {
        for (const auto& [cle, valeur] : erreur.corps.items()) {
            (void)cle;  // field names are never shown
            if (valeur.is_array()) {
                for (const Json& message : valeur) morceaux << valeurs::texte(message);
            } else if (valeur.is_string()) {
                morceaux << valeurs::texte(valeur);
            }
        }
    }
    QString phrase = morceaux.join(QLatin1Char(' '));
    // Reached with an empty sentence when the body is not an object or holds no text; the two
    // fallbacks ensure that the banner is never blank.
    if (phrase.isEmpty()) phrase = erreur.message();
    if (phrase.isEmpty()) phrase = REFUS_SANS_MOTIF;
    return phrase;
}

PageDuCompte::PageDuCompte(const QString& titre, const QString& sous_titre, api::client::ClientApi* client_,
                           QWidget* parent)
    : modale::Page(titre, sous_titre, parent, LARGEUR_PAGE),
      client(client_) {
    grille = new QGridLayout;
    grille->setHorizontalSpacing(14);
    grille->setVerticalSpacing(10);
    corps->addLayout(grille);
    // The stretch takes the spare height, so the rows stay together at the top. Rows added later
    // go into the grid, hence still above it.
    corps->addStretch(1);
    bouton_annuler = bouton(QStringLiteral("Annuler"));
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_annuler, &QPushButton::clicked, this, &PageDuCompte::reject);
    // The call is virtual and happens at the click, once the derived page is fully built, so it
    // reaches that page's version.
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });
}

QLineEdit* PageDuCompte::champ(const QString& libelle, bool secret, const QString& valeur) {
    // Each row puts two items in the grid, so half the count is the next free row: 0, 2 and 4
    // items give rows 0, 1 and 2. Another item added to this grid by other means would shift the
    // numbering.
    const int rang = grille->count() / 2;
    auto* etiquette = new QLabel(libelle);
    // Plain text keeps Qt from reading markup in a label.
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setProperty("role", QStringLiteral("discret"));
    auto* entree = new QLineEdit(valeur);
    if (secret) entree->setEchoMode(QLineEdit::Password);
    etiquette->setBuddy(entree);
    grille->addWidget(etiquette, rang, 0);
    grille->addWidget(entree, rang, 1);
    return entree;
}

// The caller must test the optional and not the JSON inside it: an answer without content is a
// success holding null, while a failure is nullopt.
std::optional<Json> PageDuCompte::envoyer(const QString& chemin, const Json& corps_) {
    try {
        return client->post(chemin, corps_);
    } catch (const HorsLigne&) {
        dire(PAS_DE_RESEAU_COMPTE, QStringLiteral("alerte"));
    } catch (const ErreurApi& e) {
        dire(_erreurs(e), QStringLiteral("erreur"));
    }
    return std::nullopt;
}

// ---- Password ------------------------------------------------------------------------------

PageMotDePasse::PageMotDePasse(api::client::ClientApi* client_, QWidget* parent)
    : PageDuCompte(QStringLiteral("Changer mon mot de passe"),
                   QStringLiteral("L'ancien est demandé ; le nouveau suit les règles de l'établissement."), client_,
                   parent) {
    ancien = champ(QStringLiteral("Mot de passe actuel"), true);
    nouveau = champ(QStringLiteral("Nouveau mot de passe"), true);
    confirmation = champ(QStringLiteral("Nouveau, encore une fois"), true);
}

void PageMotDePasse::enregistrer() {
    // The confirmation needs no test for emptiness: once the new password is known to be filled
    // in, an empty confirmation fails the comparison below.
    if (ancien->text().isEmpty() || nouveau->text().isEmpty()) {
        dire(QStringLiteral("Le mot de passe actuel et le nouveau sont à renseigner."), QStringLiteral("alerte"));
        return;
    }
    if (nouveau->text() != confirmation->text()) {
        dire(QStringLiteral("Les deux saisies du nouveau mot de passe diffèrent."), QStringLiteral("alerte"));
        return;
    }
    const std::optional<Json> reponse =
        envoyer(QStringLiteral("/moi/mot-de-passe/"),
                Json{{"ancien", ancien->text().toStdString()}, {"nouveau", nouveau->text().toStdString()}});
    // Emptied after a refusal as after a success, so no password stays in a page left open. The
    // two checks above return earlier and keep what was typed.
    ancien->clear();
    nouveau->clear();
    confirmation->clear();
    if (reponse) accept();
}

// ---- Contact details -----------------------------------------------------------------------

PageCoordonnees::PageCoordonnees(api::client::ClientApi* client_, const QString& telephone_, const QString& email_,
                                 QWidget* parent)
    : PageDuCompte(QStringLiteral("Mes coordonnées"),
                   QStringLiteral("Ce que l'établissement utilise pour vous joindre, et l'adresse de « mot de passe "
                                  "oublié »."),
                   client_, parent) {
    telephone = champ(QStringLiteral("Téléphone"), false, telephone_);
    telephone->setPlaceholderText(QStringLiteral("+223 76 12 34 56"));
    email = champ(QStringLiteral("E-mail"), false, email_);
}

// Both keys are always sent, an emptied field as an empty text. Unlike the passwords, the entries
// are kept after a refusal, to be corrected in place.
void PageCoordonnees::enregistrer() {
    const Json corps_ = {{"telephone", valeurs::sans_blancs(telephone->text()).toStdString()},
                         {"email", valeurs::sans_blancs(email->text()).toStdString()}};
    const std::optional<Json> reponse = envoyer(QStringLiteral("/moi/coordonnees/"), corps_);
    if (reponse) accept();
}

}  // namespace ui::profil
