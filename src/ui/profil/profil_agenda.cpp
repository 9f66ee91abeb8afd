// « Mon agenda » of the profile screen: the personal calendar feed that the school's instance
// makes, serves and keeps up to date. The card shows the address and one button per calendar
// application, copies the address, and asks the server (never the queue) to make a new address
// or to revoke it. The last answer is kept in the read cache, the one the timetable takes its
// time zone from, so that offline the links still open and the address still copies.
#include "ui/profil/profil.h"

#include "ui/profil/profil_pages.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "ui/kit/role.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace ui::profil {

namespace {

// This path is both the request's address and, in _geste_agenda(), the key of the cached answer.
// _montrer_agenda() reads with the same constant, so what one stores is what the other looks for.
const QString CHEMIN_AGENDA = QStringLiteral("/moi/agenda/");
const QString NOTE_ACTIVE = QStringLiteral(
    "Vos cours, vos examens et les congés dans votre agenda. Il se met à jour tout seul : un cours annulé "
    "disparaît, un remplacement s'y lit. Cette adresse est personnelle : qui la connaît lit vos cours.");
const QString NOTE_INACTIVE = QStringLiteral(
    "Ajoutez vos cours, vos examens et les congés à Google Agenda, au Calendrier du Mac ou à Outlook. L'agenda "
    "se met à jour tout seul.");

}  // namespace

// The first of each pair is the key looked up in the answer's `liens`, the second the button's
// text; the buttons appear in this order. "https" has no entry because that address is shown and
// copied, not opened by a button.
const QList<std::pair<QString, QString>> LIENS_AGENDA = {
    {QStringLiteral("google"), QStringLiteral("Google Agenda")},
    {QStringLiteral("webcal"), QStringLiteral("Apple / Mac")},
    {QStringLiteral("outlook"), QStringLiteral("Outlook.com")},
    {QStringLiteral("outlook_365"), QStringLiteral("Outlook 365")},
    {QStringLiteral("telecharger"), QStringLiteral("Télécharger .ics")},
};

bool lien_ouvrable(const QString& adresse) {
    // The scheme as written, read by hand: QUrl would normalise what it is given.
    const qsizetype deux_points = adresse.indexOf(QLatin1Char(':'));
    // indexOf gives -1 without a colon and 0 for an empty scheme such as "://h"; neither leaves a
    // scheme to compare.
    if (deux_points <= 0) return false;
    const QString schema = adresse.left(deux_points).toLower();
    if (schema != QLatin1String("https") && schema != QLatin1String("http") && schema != QLatin1String("webcal"))
        return false;
    // Asks for the two slashes right after the colon, so "https:a" is refused even though its
    // scheme is on the list.
    if (adresse.mid(deux_points + 1, 2) != QLatin1String("//")) return false;
    // 0x20 and below covers the space, tab, line breaks and the other control characters; 0x7F is
    // DEL. A single one anywhere refuses the whole address.
    for (const QChar c : adresse)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return false;
    const QUrl url(adresse, QUrl::StrictMode);
    // The scheme QUrl found must be the one read by hand, so that the address judged here and the
    // address opened are understood alike.
    return url.isValid() && url.scheme().toLower() == schema && !url.host().isEmpty();
}

// Must run before _montrer_agenda(), which uses these widgets without testing them. The card is
// left hidden: only a known state shows it.
void EcranProfil::_construire_agenda() {
    bloc_agenda = new Bloc(QStringLiteral("Mon agenda"));
    note_agenda = bloc_agenda->ajouter_texte(QString());

    // The links sit in a widget and not in a bare layout, so that one setVisible() shows or hides
    // the whole row.
    rangee_agenda = new QWidget;
    auto* liens = new QHBoxLayout(rangee_agenda);
    liens->setContentsMargins(0, 0, 0, 0);
    liens->setSpacing(8);
    for (const auto& [cle, libelle] : LIENS_AGENDA) {
        auto* b = new QPushButton(libelle);
        // The button keeps its key, not an address: the address is looked up at the click, so the
        // buttons stay valid when _montrer_agenda() replaces the links. The key is copied into the
        // lambda because the loop variable is gone by then.
        connect(b, &QPushButton::clicked, this, [this, cle = cle] { _ouvrir_lien_agenda(cle); });
        liens->addWidget(b);
        boutons_liens_agenda.append(b);
    }
    liens->addStretch(1);
    bloc_agenda->ajouter(rangee_agenda);

    adresse_agenda = new QLineEdit;
    adresse_agenda->setReadOnly(true);
    bloc_agenda->ajouter(adresse_agenda);

    auto* gestes = new QHBoxLayout;
    gestes->setSpacing(8);
    bouton_copier_agenda = new QPushButton(QStringLiteral("Copier l'adresse"));
    bouton_copier_agenda->setProperty("role", QStringLiteral("discret"));
    bouton_creer_agenda = new QPushButton(QStringLiteral("Créer mon agenda"));
    role::poser(bouton_creer_agenda, role::PRINCIPAL);
    bouton_regenerer_agenda = new QPushButton(QStringLiteral("Nouvelle adresse"));
    bouton_regenerer_agenda->setToolTip(QStringLiteral("L'ancienne adresse cesse de fonctionner."));
    bouton_revoquer_agenda = new QPushButton(QStringLiteral("Révoquer"));
    bouton_revoquer_agenda->setProperty("role", QStringLiteral("danger"));
    connect(bouton_copier_agenda, &QPushButton::clicked, this, [this] { _copier_agenda(); });
    connect(bouton_creer_agenda, &QPushButton::clicked, this, [this] { _geste_agenda(QStringLiteral("POST")); });
    // Creating and renewing send the same POST. The two buttons differ in text and in when they
    // show: one without an address, the other with one.
    connect(bouton_regenerer_agenda, &QPushButton::clicked, this, [this] { _geste_agenda(QStringLiteral("POST")); });
    connect(bouton_revoquer_agenda, &QPushButton::clicked, this, [this] { _geste_agenda(QStringLiteral("DELETE")); });
    for (QPushButton* b : {bouton_copier_agenda, bouton_creer_agenda, bouton_regenerer_agenda, bouton_revoquer_agenda})
        gestes->addWidget(b);
    gestes->addStretch(1);
    bloc_agenda->ajouter_rangee(gestes);
    bloc_agenda->hide();
}

// Without an argument the state is read through the client and the cache; with one, that state is
// displayed as given and neither the revision test nor a read takes place. _geste_agenda() uses
// the second form to show the answer it has just received.
void EcranProfil::_montrer_agenda(const std::optional<Json>& etat_) {
    std::optional<Json> etat = etat_;
    if (!etat_) {
        if (!capacites || !capacites->au_moins_revision(REVISION_AGENDA)) {
            bloc_agenda->hide();
            return;
        }
        try {
            etat = api::enseignant::_lire(*client, cache, CHEMIN_AGENDA).first;
        } catch (const HorsLigne&) {
            // A failed read says nothing to the user: with no state left, the test below hides the
            // card.
            etat.reset();
        } catch (const ErreurApi&) {
            etat.reset();
        }
    }
    // A state that is not an object, or whose `disponible` is missing or empty, hides the card as
    // a failed read does.
    if (!etat || !etat->is_object() || valeurs::vide(valeurs::champ(*etat, "disponible"))) {
        bloc_agenda->hide();
        return;
    }
    // Emptied before being filled, so that a key absent from the new state, as after a revocation,
    // does not keep its former address.
    liens_agenda.clear();
    const Json& liens = valeurs::champ(*etat, "liens");
    if (liens.is_object())
        for (const auto& [cle, valeur] : liens.items())
            if (valeur.is_string()) liens_agenda.insert(json::qstring(cle), json::qstring(valeur.get<std::string>()));
    // The "https" link alone decides between the two faces of the card. With it: address, links,
    // copy, renew and revoke. Without it: the creation button and the note inviting to it.
    const QString https = liens_agenda.value(QStringLiteral("https"));
    const bool actif = !https.isEmpty();
    note_agenda->setText(actif ? NOTE_ACTIVE : NOTE_INACTIVE);
    adresse_agenda->setText(https);
    // setText leaves the cursor at the end, which would show the tail of a long address; position
    // 0 shows its beginning.
    adresse_agenda->setCursorPosition(0);
    // The list's type is written out because the members have different pointer types, from which
    // none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{rangee_agenda, adresse_agenda, bouton_copier_agenda,
                                                      bouton_regenerer_agenda, bouton_revoquer_agenda})
        w->setVisible(actif);
    bouton_creer_agenda->setVisible(!actif);
    bloc_agenda->show();
}

void EcranProfil::_ouvrir_lien_agenda(const QString& cle) {
    // A key the server did not send gives an empty string, and the click then does nothing.
    const QString adresse = liens_agenda.value(cle);
    // A local file or another program's scheme would start a program of this workstation.
    if (adresse.isEmpty() || !lien_ouvrable(adresse)) return;
    QDesktopServices::openUrl(QUrl(adresse));
}

void EcranProfil::_copier_agenda() {
    QGuiApplication::clipboard()->setText(liens_agenda.value(QStringLiteral("https")));
    dire(QStringLiteral("Adresse copiée : collez-la dans votre application d'agenda."), QStringLiteral("info"));
}

// POST creates or renews, and another method is sent as DELETE. Both failures return before the
// cache and the card are touched, so the address displayed stays the last one known.
void EcranProfil::_geste_agenda(const QString& methode) {
    const bool creation = methode == QLatin1String("POST");
    Json reponse;
    try {
        reponse = creation ? client->post(CHEMIN_AGENDA, Json::object())
                           : client->envoyer(QStringLiteral("DELETE"), CHEMIN_AGENDA);
    } catch (const HorsLigne&) {
        dire(QStringLiteral("Pas de réseau : l'adresse de l'agenda n'a pas changé."), QStringLiteral("alerte"));
        return;
    } catch (const ErreurApi& e) {
        dire(e.message().isEmpty() ? REFUS_SANS_MOTIF : e.message(), QStringLiteral("erreur"));
        return;
    }
    // An answer without content becomes an empty object, so that what is cached and shown is an
    // object in either case.
    const Json etat = valeurs::vide(reponse) ? Json::object() : reponse;
    // Stored before the display, so that a later read from the cache finds this answer and not the
    // address it replaced.
    if (cache) cache->poser(client->racine(), CHEMIN_AGENDA, etat, client->ecole);
    _montrer_agenda(etat);
    dire(creation ? QStringLiteral("Agenda prêt : choisissez votre application.")
                  : QStringLiteral("Adresse révoquée : plus aucune application ne lit votre agenda."),
         QStringLiteral("info"));
}

}  // namespace ui::profil
