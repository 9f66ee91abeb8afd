/*
 * Shows the notifications with their read marks, and marks one or all of them read through the
 * local write queue. Each load keeps the received list in lignes, and the selection, the buttons
 * and the opening of a row look a notification up there by its table rank, so lignes must stay in
 * the order shown. Both marking gestures end in _poser, which posts the request, updates the rows
 * on screen and in the cache, then reloads. Opening an unread row marks it read first.
 */
#include "ui/etablissement/notifications.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "api/envoi.h"
#include "catalogue/menu.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/kit/widgets.h"

#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace ui::etablissement {

using api::etablissement::Notification;

namespace {

// One text serves both an empty list and an empty search; fields not set here keep the defaults of
// Reglages.
Reglages reglages_des_notifications() {
    Reglages r;
    r.titre = EcranNotifications::TITRE;
    r.colonnes = EcranNotifications::COLONNES();
    r.vide = EcranNotifications::VIDE;
    r.vide_cherche = EcranNotifications::VIDE;
    r.etire = EcranNotifications::ETIRE;
    r.unite = QStringLiteral("notifications");
    return r;
}

// The JSON strings are std::string, and toStdString encodes as UTF-8, so accents are kept.
std::string utf8(const QString& t) { return t.toStdString(); }

}  // namespace

// The order is tied to cellules, which fills its five cells by position.
const QStringList& EcranNotifications::COLONNES() {
    static const QStringList c = {QStringLiteral("Lue"), QStringLiteral("Quand"), QStringLiteral("Objet"),
                                  QStringLiteral("Message"), QStringLiteral("Type")};
    return c;
}

EcranNotifications::EcranNotifications(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                       cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_des_notifications(), client_, capacites_, cache_, parent) {
    monter();
    bouton_lue = entete->action(QStringLiteral("Marquer lue"));
    bouton_lue->setEnabled(false);
    connect(bouton_lue, &QPushButton::clicked, this, [this] {
        marquer_lue();
        // Goes off after the gesture even when it was refused; the next change of selection
        // decides again in _sur_selection.
        bouton_lue->setEnabled(false);
    });
    bouton_tout = entete->action(QStringLiteral("Tout marquer lu"), QStringLiteral("discret"));
    connect(bouton_tout, &QPushButton::clicked, this, [this] { tout_lu(); });
    bouton_ouvrir = entete->action(QStringLiteral("Ouvrir"), QStringLiteral("principal"));
    bouton_ouvrir->setEnabled(false);
    connect(bouton_ouvrir, &QPushButton::clicked, this, [this] {
        _ouvrir_la_courante();
        bouton_ouvrir->setEnabled(false);
    });
}

// The plural starts at two: 12 rows with 3 unread give "12 notifications · 3 non lues", while 0
// and 1 keep "non lue". An empty list has no subtitle at all.
QString EcranNotifications::sous_titre(const QList<Notification>& lignes_) {
    if (lignes_.isEmpty()) return {};
    const auto non_lues = std::count_if(lignes_.begin(), lignes_.end(), [](const Notification& n) { return !n.lue; });
    return QString::number(lignes_.size()) + QStringLiteral(" notifications \u00B7 ") + QString::number(non_lues) +
           QStringLiteral(" non lue") + (non_lues > 1 ? QStringLiteral("s") : QString());
}

// This is the form _poser puts in the read cache. Some keys differ from the member names, such as
// type_display for type_libelle and created_at for quand, so a renamed member must not rename its
// key.
Json EcranNotifications::en_json(const QList<Notification>& lignes_) {
    Json liste = Json::array();
    for (const Notification& n : lignes_)
        liste.push_back(Json{{"id", utf8(n.identifiant)},
                             {"type_notif", utf8(n.type_notif)},
                             {"type_display", utf8(n.type_libelle)},
                             {"titre", utf8(n.titre)},
                             {"corps", utf8(n.corps)},
                             {"lien", utf8(n.lien)},
                             {"lu", n.lue},
                             {"created_at", utf8(n.quand)}});
    return liste;
}

// Ignores the request. The list is kept in lignes before a copy is returned, so that ranks in the
// table being filled already point to the new rows.
std::pair<std::vector<Notification>, QString> EcranNotifications::aller_chercher(const ecran::Demande&) {
    auto [recues, provenance] = api::etablissement::notifications(*client, cache);
    lignes = std::move(recues);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    bouton_tout->setEnabled(std::any_of(lignes.begin(), lignes.end(), [](const Notification& n) { return !n.lue; }));
    return {std::vector<Notification>(lignes.begin(), lignes.end()), sous_titre(lignes)};
}

namespace {

// « 2026-12-27T19:04:31+00:00 » as a French reader writes it, « 27 déc. 2026, 19:04 » (the time as
// the server wrote it); a text that is no such moment, its first 16 characters with a space for "T".
QString quand_en_francais(const QString& quand) {
    // Written out here so that the month does not depend on the workstation's language; the list
    // starts at 0, hence the month minus one below.
    static const QStringList mois = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                     QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                                     QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                                     QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    // For "2026-12-27T19:04:31+00:00" the first 10 characters give the date and the 5 from
    // position 11 give "19:04". The seconds and the offset are not read, so no time zone
    // conversion takes place.
    const QDate jour = QDate::fromString(quand.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime heure = QTime::fromString(quand.mid(11, 5), QStringLiteral("HH:mm"));
    // The length is tested before position 10 is read, which a bare date such as "2026-12-27" does
    // not have; that text comes back unchanged.
    if (!jour.isValid() || quand.size() < 16 ||
        (quand.at(10) != QLatin1Char('T') && quand.at(10) != QLatin1Char(' ')) || !heure.isValid()) {
        QString brut = quand.left(16);
        return brut.replace(QLatin1Char('T'), QLatin1Char(' '));
    }
    return QString::number(jour.day()) + QLatin1Char(' ') + mois.at(jour.month() - 1) + QLatin1Char(' ') +
           QString::number(jour.year()) + QStringLiteral(", ") + heure.toString(QStringLiteral("HH:mm"));
}

}  // namespace

// A read row keeps an empty first cell, so the columns stay aligned; an unread one gets an
// accented dot and a bold title.
std::vector<Valeur> EcranNotifications::cellules(const Notification& n) const {
    const QString quand = quand_en_francais(n.quand);
    return {n.lue ? tableau::Cellule{.fixe = true}
                  : tableau::Cellule{.texte = QStringLiteral("\u25CF"), .ton = QStringLiteral("accent"), .fixe = true},
            tableau::Cellule{.texte = quand, .fixe = true}, tableau::Cellule{.texte = n.titre, .fort = !n.lue}, n.corps,
            n.type_libelle.isEmpty() ? n.type_notif : n.type_libelle};
}

Cible EcranNotifications::cible(const Notification& n) const { return menu::cible_du_lien(n.lien); }

void EcranNotifications::gestes_de_ligne(widgets::MenuContextuel* menu, int, const Notification& n) {
    menu->separer();
    menu->geste(
        QStringLiteral("Marquer lue"), [this] { marquer_lue(); }, QString(), !n.lue);
    // Follows the state of the header button, so the menu and the header agree on whether anything
    // is left to mark.
    menu->geste(
        QStringLiteral("Tout marquer lu"), [this] { tout_lu(); }, QString(), bouton_tout->isEnabled());
}

void EcranNotifications::ouvrir_ligne(int rang) {
    // The rank is checked against both the kept list and the rows displayed. A row already read
    // skips this step and just opens.
    if (rang >= 0 && rang < lignes.size() && rang < nombre_affichees() && !lignes.at(rang).lue) {
        // marquer_lue works on the selection, not on a rank, so the row has to be selected first.
        tableau->selectRow(rang);
        marquer_lue();
    }
    EcranListe::ouvrir_ligne(rang);
}

// With several rows selected the topmost one is opened, the same choice _courante makes.
void EcranNotifications::_ouvrir_la_courante() {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (!choisies.isEmpty()) ouvrir_ligne(*std::min_element(choisies.begin(), choisies.end()));
}

// Returns a copy, which stays valid when a reload replaces lignes in the middle of a gesture.
std::optional<Notification> EcranNotifications::_courante() const {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (choisies.isEmpty()) return std::nullopt;
    const int rang = *std::min_element(choisies.begin(), choisies.end());
    if (rang < 0 || rang >= lignes.size()) return std::nullopt;
    return lignes.at(rang);
}

void EcranNotifications::_sur_selection() {
    EcranListe::_sur_selection();
    const std::optional<Notification> n = _courante();
    bouton_lue->setEnabled(n && !n->lue);
    // A notification whose link leads to no target can be read but not opened.
    bouton_ouvrir->setEnabled(n && cible(*n).has_value());
}

// Does nothing without a selection, on a row already read or without a local queue. For the
// identifier 42 the path is /notifications/42/lue/ and the gesture is named "lue:42".
void EcranNotifications::marquer_lue() {
    const std::optional<Notification> n = _courante();
    if (!n || n->lue || !file) return;
    // The identifier is one path segment: whatever it holds cannot send the gesture elsewhere.
    _poser(QStringLiteral("/notifications/") + api::etablissement::_segment(n->identifiant) + QStringLiteral("/lue/"),
           QStringLiteral("Notification lue \u2014 ") + n->titre, QStringLiteral("lue:") + n->identifiant,
           {n->identifiant});
}

// The request itself names no notification; the unread identifiers are gathered so that _poser
// knows which rows to change on screen.
void EcranNotifications::tout_lu() {
    if (!file) return;
    QStringList lues;
    for (const Notification& n : lignes)
        if (!n.lue) lues.append(n.identifiant);
    _poser(QStringLiteral("/notifications/tout_lu/"), QStringLiteral("Toutes les notifications lues"),
           QStringLiteral("lue:tout"), lues);
}

// The parameter lues lists the identifiers to show as read once the gesture has been sent or
// queued.
void EcranNotifications::_poser(const QString& url, const QString& libelle, const QString& identifiant,
                                const QStringList& lues) {
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(*client, *file,
                                     api::envoi::Geste{.libelle = libelle,
                                                       .methode = QStringLiteral("POST"),
                                                       .url = url,
                                                       .corps = Json::object(),
                                                       .identifiant = identifiant});
    } catch (const ErreurApi& e) {
        // Leaves before any row is changed, so a refused notification still shows as unread.
        dire(ecran::PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
        return;
    } catch (const Erreur& e) {
        // The local queue could not keep the gesture: nothing was sent nor kept.
        dire(e.message(), QStringLiteral("erreur"));
        return;
    }
    for (Notification& n : lignes)
        if (lues.contains(n.identifiant)) n.lue = true;
    // Shown read at once, even when the reload below finds neither server nor kept list.
    affichees.assign(lignes.begin(), lignes.end());
    std::vector<std::vector<Valeur>> cases;
    for (const Notification& n : lignes) cases.push_back(cellules(n));
    montrer(sous_titre(lignes), demande(), cases);
    bouton_tout->setEnabled(std::any_of(lignes.begin(), lignes.end(), [](const Notification& n) { return !n.lue; }));
    // Must come before the reload: without an answer from the server the list is read from this
    // cache, and the old copy would bring the unread marks back.
    if (cache) cache->poser(client->racine(), CHEMIN, en_json(lignes), client->ecole);
    // The gesture waits in the queue instead of having reached the server, so the queue display
    // and the network state are told.
    if (resultat.differe) {
        Q_EMIT file_changee();
        Q_EMIT reseau(false, GARDE);
    }
    invalider();
    charger();
}

}  // namespace ui::etablissement
