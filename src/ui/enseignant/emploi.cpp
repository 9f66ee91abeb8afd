/*
 * Shows lessons as a day, week or month agenda and exports the same view as a PDF or an .ics file.
 * A load goes through peupler, which settles the reference day and the filter before the base
 * class fills the slots; moving in time, changing mode or filter just sets state and redraws
 * through _dessiner_tableau. That redraw asks cours_montres for dated lessons, unfolded week by
 * week and kept until the filter, the changes or the slots differ. Worker threads read a shared
 * constant snapshot and never the screen's own members. The legend and the subtitle are computed
 * from what the agenda holds, so they come after it.
 */
#include "ui/enseignant/emploi.h"

#include "api/annees.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "regles/emploi/agenda_ics.h"
#include "regles/emploi/conges.h"
#include "regles/emploi/occurrences.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/lecture.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <future>
#include <iterator>
#include <memory>
#include <tuple>

namespace emploi {

namespace {

// Not owned here. A screen keeps the address it finds when it is built, so a clock put here must
// outlive the screens made with it.
const horloge::Horloge* horloge_posee = nullptr;

// « 2 cours impossibles (fin avant le début) »: the lessons shown that end before they start.
QString impossibles_laisses(int n) {
    const QString s = n > 1 ? QStringLiteral("s") : QString();
    return QString::number(n) + QStringLiteral(" cours impossible") + s + QStringLiteral(" (fin avant le début)");
}

// The lookup runs once, on the first call, and its pointer serves from then on. The catalogue must
// hold "creneaux", as the constructor hands this reference to the base class.
const ressources::Ressource& creneaux() {
    static const ressources::Ressource* r = ressources::trouver(u"creneaux");
    return *r;
}

QString texte(const Json& ligne, std::string_view cle) { return valeurs::texte_de(ligne, cle); }

// End minus start of a lesson in minutes; 0 when either time does not read (the agenda leaves
// such a lesson out).
int duree(const Json& cours) {
    const auto debut = calendrier::_heure(valeurs::champ(cours, "heure_debut"));
    const auto fin = calendrier::_heure(valeurs::champ(cours, "heure_fin"));
    if (!debut || !fin) return 0;
    return calendrier::_minutes(*fin) - calendrier::_minutes(*debut);
}

// "21 h 55", "3 h 05", "2 h": whole hours, then the minutes left in two digits when there are some.
QString en_heures(long long minutes) {
    // The sign is set aside first because / and % would each carry it: -65 is split as 65 and
    // reads "-1 h 05". Zero gives "0 h".
    const QString signe = minutes < 0 ? QStringLiteral("-") : QString();
    const long long reste = minutes < 0 ? -minutes : minutes;
    QString t = signe + QString::number(reste / 60) + QStringLiteral(" h");
    if (reste % 60 != 0) t += QStringLiteral(" %1").arg(reste % 60, 2, 10, QLatin1Char('0'));
    return t;
}

QString capitale(QString mot) {
    if (!mot.isEmpty()) mot[0] = mot.at(0).toUpper();
    return mot;
}

// Qt does not reapply a style sheet when a dynamic property such as "role" changes; taking the
// style off and putting it back makes the new rule show.
void repolir(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace

// Reaches the screens built afterwards, since the constructor reads the clock once. Null goes back
// to the system clock.
void poser_l_horloge(const horloge::Horloge* horloge) { horloge_posee = horloge; }

const horloge::Horloge& horloge_de_l_ecran() { return horloge_posee ? *horloge_posee : horloge::systeme(); }

EcranEmploiDuTemps::EcranEmploiDuTemps(api::client::ClientApi* client, const capacites::Capacites* capacites,
                                       cache::Cache* cache, QWidget* parent)
    : ressource::EcranRessource(creneaux(), client, capacites, cache, parent),
      horloge_(&horloge_de_l_ecran()) {
    entete->titre->setText(TITRE);
    // The inherited table and search box are hidden, not removed: the base class still works with
    // them, and the redraw below keeps the table's rows in step with the slots.
    tableau->hide();
    recherche->hide();

    // The toolbar flows onto a second line on a narrow window; its groups stay whole.
    auto* rangee = new QWidget();
    rangee->setObjectName(QStringLiteral("BarreAgenda"));
    auto* fluide = new widgets::DispositionFluide(rangee, 8);
    fluide->setContentsMargins(0, 0, 0, 0);
    // Returns the row's layout so that a group can be opened empty and filled afterwards, as the
    // mode buttons are.
    const auto groupe = [&](std::initializer_list<QWidget*> membres) {
        auto* g = new QWidget();
        auto* ligne = new QHBoxLayout(g);
        ligne->setContentsMargins(0, 0, 0, 0);
        ligne->setSpacing(6);
        for (QWidget* m : membres) ligne->addWidget(m);
        fluide->addWidget(g);
        return ligne;
    };
    // Both choosers are connected while still empty. Code that fills or moves them without meaning
    // a choice by the user must therefore block their signals, or _sur_filtre would rewrite the
    // filter and redraw.
    _choix_classe = new selecteur::Selecteur(nullptr, QStringLiteral("Classe…"));
    _choix_classe->setMinimumWidth(150);
    connect(_choix_classe, &QComboBox::currentIndexChanged, this,
            [this](int) { _sur_filtre(QStringLiteral("classe")); });
    choix_enseignant = new selecteur::Selecteur(nullptr, QStringLiteral("Enseignant…"));
    choix_enseignant->setMinimumWidth(170);
    connect(choix_enseignant, &QComboBox::currentIndexChanged, this,
            [this](int) { _sur_filtre(QStringLiteral("enseignant")); });
    groupe({new QLabel(QStringLiteral("Classe")), _choix_classe});
    groupe({new QLabel(QStringLiteral("Enseignant")), choix_enseignant});
    QHBoxLayout* modes = groupe({});
    for (const auto& [code, libelle] :
         std::initializer_list<std::pair<QString, QString>>{{QStringLiteral("jour"), QStringLiteral("Jour")},
                                                            {QStringLiteral("semaine"), QStringLiteral("Semaine")},
                                                            {QStringLiteral("mois"), QStringLiteral("Mois")}}) {
        auto* b = new QPushButton(libelle);
        b->setCheckable(true);
        b->setProperty("role", QStringLiteral("discret"));
        // The click handler lives longer than the list that code refers into, so it holds a copy
        // of its own.
        const QString voulu = code;
        connect(b, &QPushButton::clicked, this, [this, voulu](bool) { _changer_mode(voulu); });
        boutons_mode.emplace_back(code, b);
        modes->addWidget(b);
    }
    periode = new QLabel();
    periode->setObjectName(QStringLiteral("SousTitre"));
    periode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bouton_precedent = new QPushButton(QStringLiteral("◀"));
    bouton_precedent->setFixedWidth(32);
    // The arrow takes the button's whole width, not what the theme's padding leaves of it.
    bouton_precedent->setStyleSheet(QStringLiteral("padding: 0px;"));
    connect(bouton_precedent, &QPushButton::clicked, this, [this] { _naviguer(-1); });
    bouton_aujourdhui = new QPushButton(QStringLiteral("Aujourd'hui"));
    // The day is worked out at the click, not now, so a screen left open past midnight still goes
    // to the right date.
    connect(bouton_aujourdhui, &QPushButton::clicked, this, [this] { _aller(aujourdhui()); });
    bouton_suivant = new QPushButton(QStringLiteral("▶"));
    bouton_suivant->setFixedWidth(32);
    bouton_suivant->setStyleSheet(QStringLiteral("padding: 0px;"));
    connect(bouton_suivant, &QPushButton::clicked, this, [this] { _naviguer(1); });
    groupe({periode, bouton_precedent, bouton_aujourdhui, bouton_suivant});
    bouton_pdf_agenda = new QPushButton(QStringLiteral("PDF"));
    bouton_pdf_agenda->setToolTip(
        QStringLiteral("Cette vue en PDF — à voir, imprimer, enregistrer, ou garder en image"));
    bouton_ics = new QPushButton(QStringLiteral("Exporter en .ics"));
    bouton_ics->setToolTip(QStringLiteral(
        "Les cours de cette vue, à importer dans Outlook, Google Agenda ou le Calendrier — l'abonnement qui suit "
        "toute l'année est dans « Mon profil »"));
    bouton_ajout = new QPushButton(QStringLiteral("Ajouter un cours…"));
    bouton_ajout->setToolTip(QStringLiteral(
        "Un cours ce jour-là seulement : un rattrapage, une séance de plus. Clic sur un cours : le changer ce "
        "jour-là."));
    connect(bouton_pdf_agenda, &QPushButton::clicked, this, [this] { ouvrir_pdf_de_la_vue(); });
    connect(bouton_ics, &QPushButton::clicked, this, [this] { exporter_ics(); });
    // The lesson change page comes with its own module: hidden until then.
    bouton_ajout->setVisible(false);
    groupe({bouton_pdf_agenda, bouton_ics, bouton_ajout});
    // Positions count from the top of the page: the toolbar takes 1 and the legend then takes 2,
    // which keeps it directly below.
    corps->insertWidget(1, rangee);

    legende = new calendrier::Legende();
    connect(legende, &calendrier::Legende::choisie, this, &EcranEmploiDuTemps::_choisir_la_classe);
    corps->insertWidget(2, legende);

    agenda = new calendrier::Agenda(nullptr, horloge_);
    _brancher_les_entrees();

    // The grid sits in the screen's own scroll area, as tall as every hour or week it shows: one
    // scroll for the whole page, never a second one inside it whose bottom the first one hides.
    corps->addWidget(agenda, 1);

    // State first, drawing last: _changer_mode redraws at once, reading the reference day and the
    // filter, and needs the agenda, the legend and the period label built above. The default
    // filter waits for the first fill of the choosers.
    mode = QStringLiteral("semaine");
    reference = aujourdhui();
    _filtre.clear();
    _filtre_pose = false;
    _changer_mode(QStringLiteral("semaine"));
}

QComboBox* EcranEmploiDuTemps::choix_classe() const { return _choix_classe; }

QStringList EcranEmploiDuTemps::classes() const {
    QStringList ids;
    // Row 0 is the "all classes" entry, which has no id, so reading starts at 1. A chooser not
    // filled yet gives an empty list.
    for (int i = 1; i < _choix_classe->count(); ++i) ids << _choix_classe->itemData(i).toString();
    return ids;
}

QDate EcranEmploiDuTemps::aujourdhui() const { return jour_de_l_ecole::aujourdhui(*horloge_); }

QStringList EcranEmploiDuTemps::annees_lues() const { return _annees().value_or(QStringList()); }

// Gives the id and name of the teacher tied to the account, or two empty strings when there is no
// profile or it has no teacher object. The cache is asked only when the mirror has no profile; a
// mirror profile without a teacher settles the matter.
std::pair<QString, QString> EcranEmploiDuTemps::_moi() const {
    std::optional<Json> profil = miroir ? miroir->profil() : std::nullopt;
    if (!profil && cache && client) {
        // The profile the sign-in kept in the read cache, whatever school is viewed.
        if (auto entree = cache->lire(client->racine(), QStringLiteral("/moi/"), QString())) profil = entree->charge;
    }
    if (!profil) return {};
    const Json& e = valeurs::champ(*profil, "enseignant");
    if (!e.is_object()) return {};
    return {texte(e, "id"), valeurs::texte_ou_vide(e, "nom_complet")};
}

// ==== who and when ====

void EcranEmploiDuTemps::_remplir(selecteur::Selecteur* choix, const QString& nom, const QString& cle,
                                  const QString& tous, const QString& ecole,
                                  const std::pair<QString, QString>& premier) {
    // The choice is remembered by id, not by row, because the rebuilt list may put the same entry
    // elsewhere.
    const QString avant = choix->currentData().toString();
    // Clearing and refilling move the current row, and each move would call _sur_filtre in the
    // middle of the rebuild. The earlier blocking state is put back at the end rather than plain
    // false, so a caller that had already blocked the signals stays blocked.
    const bool bloque = choix->blockSignals(true);
    choix->clear();
    // The empty id of row 0 is a rule the rest relies on: _sur_filtre reads it as "no filter", and
    // going back to everybody means selecting row 0.
    choix->addItem(tous, QString());
    const std::string cle8 = cle.toStdString();
    std::vector<std::pair<QString, QString>> entrees;  // (label, id) of the list, the first one aside
    QString libelle_premier = premier.second;
    for (const Json& ligne : miroir->lister(nom, ecole, Json(), cle, std::nullopt, annees_lues())) {
        const QString id = texte(ligne, "id");
        const QString libelle = valeurs::texte_ou_vide(ligne, cle8);
        // The account's own row is skipped here because it is added ahead of the others, and would
        // otherwise appear twice. Its label in the list serves only when the profile gave no name.
        if (!premier.first.isEmpty() && id == premier.first) {
            if (libelle_premier.isEmpty()) libelle_premier = libelle;
            continue;
        }
        // A row without a label shows its id rather than a blank line.
        entrees.emplace_back(libelle.isEmpty() ? id : libelle, id);
    }
    // The account's own row first, even when the list is not one it may read.
    if (!premier.first.isEmpty())
        choix->addItem(libelle_premier.isEmpty() ? premier.first : libelle_premier, premier.first);
    for (const auto& [libelle, id] : entrees) choix->addItem(libelle, id);
    // With nothing chosen before there is nothing to restore: Qt has already made row 0 current
    // when it was added to the emptied list.
    if (!avant.isEmpty()) {
        const int i = choix->findData(avant);
        choix->setCurrentIndex(i >= 0 ? i : 0);
        // The chooser holding the view filter went back to everybody: so does the filter, so
        // that the agenda, the subtitle and the exports never name a class not shown as chosen.
        const QString quel = choix == _choix_classe ? QStringLiteral("classe") : QStringLiteral("enseignant");
        if (i < 0 && _filtre.count(quel) && _filtre.at(quel) == avant) _filtre.clear();
    }
    choix->blockSignals(bloque);
}

// Runs at each load. The lists are rebuilt every time, but the default filter is chosen on the
// first pass alone, so that a reload never overrides what the user picked, "everybody" included.
void EcranEmploiDuTemps::_remplir_filtres() {
    if (!miroir) return;
    const QString ecole = client ? client->ecole : QString();
    _remplir(_choix_classe, QStringLiteral("classes"), QStringLiteral("nom"), QStringLiteral("Toutes les classes"),
             ecole);
    const std::pair<QString, QString> moi = _moi();
    _remplir(choix_enseignant, QStringLiteral("enseignants"), QStringLiteral("nom_complet"),
             QStringLiteral("Tous les enseignants"), ecole, moi);
    if (_filtre_pose) return;
    _filtre_pose = true;
    const QString enseignant = moi.first;
    // An empty id must not reach findData, since row 0 carries an empty one. A missing id gives
    // -1, hence the test for a rank above 0.
    const int rang = enseignant.isEmpty() ? -1 : choix_enseignant->findData(enseignant);
    if (rang > 0) {
        const bool bloque = choix_enseignant->blockSignals(true);
        choix_enseignant->setCurrentIndex(rang);
        choix_enseignant->blockSignals(bloque);
        _filtre = {{QStringLiteral("enseignant"), enseignant}};
    } else if (_choix_classe->count() > 1) {
        const bool bloque = _choix_classe->blockSignals(true);
        // An account without a teacher starts on the first class listed. The signal is blocked, so
        // the filter is written by hand just below; letting it through would draw before the load
        // has brought the slots.
        _choix_classe->setCurrentIndex(1);
        _choix_classe->blockSignals(bloque);
        _filtre = {{QStringLiteral("classe"), _choix_classe->itemData(1).toString()}};
    } else {
        _filtre.clear();
    }
}

// One filter at a time, a class or a teacher, never both: choosing in one list sends the other
// back to row 0, and choosing "all" in either clears the filter.
void EcranEmploiDuTemps::_sur_filtre(const QString& quel) {
    selecteur::Selecteur* touche = quel == QLatin1String("classe") ? _choix_classe : choix_enseignant;
    selecteur::Selecteur* autre = touche == _choix_classe ? choix_enseignant : _choix_classe;
    const QString donnee = touche->currentData().toString();
    if (donnee.isEmpty())
        _filtre.clear();
    else
        _filtre = {{quel, donnee}};
    // Unblocked, this reset would call back here for the other list, find its empty id and clear
    // the filter set just above.
    const bool bloque = autre->blockSignals(true);
    autre->setCurrentIndex(0);
    autre->blockSignals(bloque);
    _dessiner_tableau();
}

// The reference day is kept from one mode to the next, so going from a month to a week shows the
// week of that same day.
void EcranEmploiDuTemps::_changer_mode(const QString& mode_voulu) {
    mode = mode_voulu;
    for (const auto& [code, b] : boutons_mode) {
        // The buttons are checkable, so clicking the active one would uncheck it. Setting every
        // state again keeps exactly the current mode pressed.
        b->setChecked(code == mode);
        role::poser(b, code == mode ? role::PRINCIPAL : QStringLiteral("discret"));
        repolir(b);
    }
    _dessiner_tableau();
}

void EcranEmploiDuTemps::_naviguer(int sens) {
    QDate suivante;
    if (mode == QLatin1String("jour")) {
        suivante = reference.addDays(sens);
    } else if (mode == QLatin1String("semaine")) {
        suivante = reference.addDays(7LL * sens);
    } else {
        const int m = reference.month() + sens;
        // The month is counted from 0 for the division, and 12.0 with floor rounds down below zero
        // where integer division would give 0. From January, back one: m = 0, floor(-1/12) = -1
        // takes a year off and the month comes to 12. From December, forward one: m = 13, one year
        // more and month 1.
        const int annee = reference.year() + static_cast<int>(std::floor((m - 1) / 12.0));
        const int mois = ((m - 1) % 12 + 12) % 12 + 1;
        // Always the first of the month: keeping the day would ask for dates such as 31 February,
        // which QDate holds as invalid.
        suivante = QDate(annee, mois, 1);
    }
    _aller(suivante);
}

void EcranEmploiDuTemps::_aller(const QDate& jour) {
    reference = jour;
    _dessiner_tableau();
}

QString EcranEmploiDuTemps::_libelle_periode() const {
    const QDate r = reference;
    // Qt numbers months and weekdays from 1 and the name tables start at 0, hence the minus one
    // here and for JOURS.
    const auto mois = [](const QDate& d) { return calendrier::MOIS.at(d.month() - 1); };
    if (mode == QLatin1String("jour")) {
        return capitale(calendrier::JOURS.at(r.dayOfWeek() - 1)) + QLatin1Char(' ') + QString::number(r.day()) +
               QLatin1Char(' ') + mois(r) + QLatin1Char(' ') + QString::number(r.year());
    }
    if (mode == QLatin1String("semaine")) {
        const QDate lundi = calendrier::lundi_de(r);
        // The last day shown: Saturday, or Sunday when a lesson gives it a column.
        const QDate samedi = lundi.addDays(calendrier::JOURS_MONTRES - (agenda && agenda->dimanche_montre() ? 0 : 1));
        if (lundi.month() == samedi.month())
            return QStringLiteral("Du ") + QString::number(lundi.day()) + QStringLiteral(" au ") +
                   QString::number(samedi.day()) + QLatin1Char(' ') + mois(lundi) + QLatin1Char(' ') +
                   QString::number(lundi.year());
        // The year is written once, that of the last day: the week of Monday 28 December 2026
        // reads "Du 28 décembre au 2 janvier 2027".
        return QStringLiteral("Du ") + QString::number(lundi.day()) + QLatin1Char(' ') + mois(lundi) +
               QStringLiteral(" au ") + QString::number(samedi.day()) + QLatin1Char(' ') + mois(samedi) +
               QLatin1Char(' ') + QString::number(samedi.year());
    }
    return capitale(mois(r)) + QLatin1Char(' ') + QString::number(r.year());
}

void EcranEmploiDuTemps::_filtrer(const QString& texte_) {
    // The slots are read again (a load, a synchronisation, the text filter): every week too.
    _oublier_les_semaines();
    // Raised just for the length of the base call: a redraw made from inside it refills the hidden
    // table, while a redraw for a new week, mode or filter leaves the table alone.
    table_a_refaire_ = true;
    ressource::EcranRessource::_filtrer(texte_);
    table_a_refaire_ = false;
    // Said again after the base call, so that the agenda's own sentence is the one left in the
    // subtitle.
    _preciser_agenda();
}

// ==== what is shown ====

QByteArray EcranEmploiDuTemps::_empreinte() {
    // Without a mirror the fingerprint is empty. With one it is a single hash over the
    // fingerprints of all the tables the screen depends on, so that a change in any of them shows.
    // A table newly read by this screen must join the list, or its changes would not trigger a
    // reload.
    if (!miroir) return {};
    // The slots, every table their columns name, and what the screen reads beside them.
    QStringList tables{ressource.nom,
                       QStringLiteral("changements-edt"),
                       QStringLiteral("classes"),
                       QStringLiteral("enseignants"),
                       QStringLiteral("niveaux"),
                       QStringLiteral("conges"),
                       QStringLiteral("annees-scolaires")};
    for (const ressources::Champ& c : ressource.champs)
        if (!c.ref.isEmpty() && !tables.contains(c.ref)) tables << c.ref;
    for (const ressources::Affichage& a : ressource.affichages)
        if (!a.ref.isEmpty() && !tables.contains(a.ref)) tables << a.ref;
    return lecture::a_cote(*miroir, [&tables](miroir::Miroir& m) {
        QCryptographicHash empreinte(QCryptographicHash::Sha1);
        // The digests are chained in the order of the list, which is built the same way each time;
        // another order would give another hash for the same data.
        for (const QString& table : tables) empreinte.addData(m.empreinte(table));
        // The profile counts too, because it names the teacher placed first in the chooser and
        // taken as the default filter.
        const std::optional<Json> profil = m.profil();
        empreinte.addData(QByteArray::fromStdString(profil ? profil->dump() : std::string()));
        return empreinte.result();
    });
}

// Saves a full reload when nothing changed. The shortcut holds only if a page was served for this
// very request, no load is running and its fingerprint is known; in every other case the base
// class reads again.
bool EcranEmploiDuTemps::relire_la_page() {
    if (!miroir || !servi || *servi != demande() || en_chargement() || !_empreinte_chargee)
        return ecran::EcranMetier::relire_la_page();
    QByteArray lue = _empreinte();
    if (lue == *_empreinte_chargee) {
        ++relectures_sans_changement;
        return true;
    }
    // Handed to peupler so that the same fingerprint is not worked out twice for one reload.
    _empreinte_lue_avant = std::move(lue);
    return ecran::EcranMetier::relire_la_page();
}

void EcranEmploiDuTemps::peupler(const ecran::Demande& demande) {
    // Dropped before anything is read: until this load has gone through, relire_la_page finds no
    // fingerprint and cannot take its shortcut.
    _empreinte_chargee.reset();
    std::optional<QByteArray> empreinte = std::exchange(_empreinte_lue_avant, std::nullopt);
    // Taken before the rows are read. A write that falls in between leaves an older fingerprint
    // beside newer rows, which costs one reload too many; taken afterwards, it could vouch for
    // rows never read.
    if (!empreinte) empreinte = _empreinte();
    _oublier_les_semaines();
    // The reference day and the filter are settled ahead of the base call, so that a redraw it
    // leads to already has both.
    _caler_sur_l_annee(demande);
    _remplir_filtres();
    ressource::EcranRessource::peupler(demande);
    _empreinte_chargee = std::move(empreinte);
}

// Acts once per requested year, so a reload of the same year does not pull the user away from the
// week being looked at.
void EcranEmploiDuTemps::_caler_sur_l_annee(const ecran::Demande& demande) {
    if (!miroir || (_annee_calee && *_annee_calee == demande.annee)) return;
    _annee_calee = demande.annee;
    std::optional<QDate> jour;
    if (client) {
        const std::vector<Json> annees_ = miroir->lister(QStringLiteral("annees-scolaires"), demande.ecole);
        jour = annees::jour_de_reference(*client, annees_, *horloge_);
    }
    // A day given for the requested year moves the agenda there and is remembered. Without one,
    // the agenda returns to today only if it had been moved that way before; otherwise the user's
    // own position stands.
    if (jour) {
        reference = *jour;
        _cale_sur_une_archive = true;
        return;
    }
    if (_cale_sur_une_archive) reference = aujourdhui();
    _cale_sur_une_archive = false;
}

// The changes are listed without a school, so their class is what ties them to this view. Classes
// come from the slots and from the class list together: a class with no weekly slot can still have
// a lesson added on one day. The result is kept until _oublier_les_semaines.
std::vector<Json> EcranEmploiDuTemps::_changements() {
    if (!miroir) return {};
    if (_changements_lus) return *_changements_lus;
    QSet<QString> classes;
    for (const Json& c : lignes) classes.insert(texte(c, "classe"));
    for (const Json& c :
         miroir->lister(QStringLiteral("classes"), demande().ecole, Json(), {}, std::nullopt, annees_lues()))
        classes.insert(texte(c, "id"));
    std::vector<Json> retenus;
    for (Json& ch : miroir->lister(QStringLiteral("changements-edt")))
        if (classes.contains(texte(ch, "classe"))) retenus.push_back(std::move(ch));
    _changements_lus = retenus;
    return retenus;
}

// The unfolded weeks are not thrown away here. The flag only asks cours_montres to compare the
// slots, and weeks whose slots come back identical are used again; the classes, changes and
// holidays are read anew at the next need.
void EcranEmploiDuTemps::_oublier_les_semaines() {
    _semaines_a_verifier = true;
    _classes_lues.reset();
    _changements_lus.reset();
    _conges_lus.clear();
}

// Gathers by value everything a week is unfolded from. All reading of the mirror and of the
// screen's members happens here, on the calling thread, and the threads then work on this copy
// alone.
EcranEmploiDuTemps::Depliage EcranEmploiDuTemps::_depliage(const std::vector<Json>& changements) const {
    Depliage d;
    for (const Json& c : lignes) {
        bool garde = true;
        for (const auto& [cle, valeur] : _filtre)
            if (texte(c, cle.toStdString()) != valeur) garde = false;
        if (garde) d.gardes.push_back(c);
    }
    // Three cases for the classes covered: a chosen class gives just that one, no filter gives
    // every class met in the slots or the changes, and a chosen teacher leaves the list unset and
    // is passed on by id instead.
    const QString classe = _filtre.count(QStringLiteral("classe")) ? _filtre.at(QStringLiteral("classe")) : QString();
    d.enseignant = _filtre.count(QStringLiteral("enseignant")) ? _filtre.at(QStringLiteral("enseignant")) : QString();
    if (!classe.isEmpty()) {
        d.portee = QStringList{classe};
    } else if (d.enseignant.isEmpty()) {
        QSet<QString> toutes_;
        for (const Json& c : lignes) toutes_.insert(texte(c, "classe"));
        for (const Json& ch : changements) toutes_.insert(texte(ch, "classe"));
        d.portee = QStringList(toutes_.begin(), toutes_.end());
    }
    d.changements = changements;
    // The unfiltered slots travel beside the filtered ones, because the unfolding is given both.
    d.lignes = lignes;
    if (miroir)
        d.jours = jours_de_cours::Calendrier(miroir->lister(QStringLiteral("annees-scolaires")),
                                             miroir->lister(QStringLiteral("periodes")));
    return d;
}

// Expects a Monday and covers it and the six days after. It is const and reads just the snapshot,
// which is what allows several weeks to be unfolded at the same time from one object.
std::vector<Json> EcranEmploiDuTemps::Depliage::semaine(const QDate& lundi) const {
    // Every day of the week, Sunday included: a lesson dated that day (a make-up lesson) gets its
    // column. A lesson belongs to its own day only, so that a period is the days of its weeks.
    std::vector<Json> lecons =
        occurrences::occurrences(gardes, changements, lundi, lundi.addDays(6), portee, enseignant, true, lignes);
    std::erase_if(lecons, [this](const Json& l) { return !jours.tient_la_lecon(l); });
    return lecons;
}

// Unfolds the weeks missing from _semaines and returns at once if there are none. A caller must
// not assume they are all there afterwards, since the results are dropped when the data changed
// during the wait.
void EcranEmploiDuTemps::_deplier(const std::vector<QDate>& lundis, const std::vector<Json>& changements) {
    std::vector<QDate> neufs;
    for (const QDate& l : lundis)
        if (!_semaines.count(l)) neufs.push_back(l);
    if (neufs.empty()) return;
    // What the weeks are made of, copied once for all the weeks of the same slots, changes and
    // viewer: the window turns while they are unfolded beside it, each week on a thread of its
    // own, and may meanwhile read the slots again.
    if (!_depliage_garde) _depliage_garde = std::make_shared<const Depliage>(_depliage(changements));
    // This local share keeps the snapshot alive through the wait, even if a redraw in the meantime
    // resets _depliage_garde.
    const std::shared_ptr<const Depliage> garde = _depliage_garde;
    const Depliage& depliage = *garde;
    // Noted before the wait and compared after it; cours_montres raises the number each time it
    // empties the kept weeks.
    const long long version = _version_des_semaines;
    // Each week with the copy the agenda is handed.
    using Faite = std::pair<std::vector<Json>, std::vector<Json>>;
    // The second copy is made here too, so that its cost falls on the threads and not on the
    // window.
    const auto deplier = [&depliage](const QDate& lundi) {
        Faite f;
        f.first = depliage.semaine(lundi);
        f.second = f.first;
        return f;
    };
    std::vector<Faite> faites(neufs.size());
    occupation::attendre([&] {
        // For five missing weeks, four tasks are started and the first week is done in this
        // function itself. Results are collected by position, so the order in which the threads
        // finish does not matter. If one throws, the futures from std::async wait for their
        // threads on destruction, before the snapshot can go.
        std::vector<std::future<Faite>> travaux;
        for (std::size_t i = 1; i < neufs.size(); ++i)
            travaux.push_back(std::async(std::launch::async, [&deplier, lundi = neufs[i]] { return deplier(lundi); }));
        faites[0] = deplier(neufs[0]);
        for (std::size_t i = 1; i < neufs.size(); ++i) faites[i] = travaux[i - 1].get();
    });
    // The slots read again meanwhile: their weeks are unfolded at the next redraw.
    if (version != _version_des_semaines) return;
    for (std::size_t i = 0; i < neufs.size(); ++i) {
        ++semaines_depliees;
        // emplace leaves in place a week that a redraw during the wait has already stored.
        _semaines.emplace(neufs[i], std::move(faites[i].first));
        _copies_a_montrer[neufs[i]] = std::move(faites[i].second);
    }
}

// The reference points into a std::map: adding other weeks leaves it valid, emptying the map does
// not. A week that _deplier dropped is unfolded here, on the calling thread.
const std::vector<Json>& EcranEmploiDuTemps::_semaine(const QDate& lundi, const std::vector<Json>& changements) {
    const auto gardee = _semaines.find(lundi);
    if (gardee != _semaines.end()) return gardee->second;
    ++semaines_depliees;
    if (!_depliage_garde) _depliage_garde = std::make_shared<const Depliage>(_depliage(changements));
    return _semaines.emplace(lundi, _depliage_garde->semaine(lundi)).first->second;
}

std::vector<Json> EcranEmploiDuTemps::cours_montres() {
    // The week's Sunday is read too: a lesson dated that day (a make-up lesson) gets its column.
    const auto [debut, fin] = occurrences::bornes(mode, reference, calendrier::JOURS_MONTRES + 1);
    std::vector<Json> changements = _changements();
    // The slots are compared only after they were read again, not at every week move.
    const bool autres_lignes = _semaines_a_verifier && lignes != _lignes_des_semaines;
    // Any of the three differing makes every kept week stale, as well as the snapshot they came
    // from. Moving to another week changes none of them, so weeks already seen come back without
    // work.
    if (_filtre != _filtre_des_semaines || changements != _changements_des_semaines || autres_lignes) {
        _semaines.clear();
        _depliage_garde.reset();
        ++_version_des_semaines;
        _filtre_des_semaines = _filtre;
        _changements_des_semaines = std::move(changements);
    }
    // Copied only when different. _dessiner_tableau compares against this list as well, to decide
    // whether the hidden table needs new rows.
    if (autres_lignes) _lignes_des_semaines = lignes;
    _semaines_a_verifier = false;
    std::vector<Json> montres;
    // Without valid, ordered bounds there is no period to walk through, and the list is empty.
    if (!debut.isValid() || !fin.isValid() || debut > fin) return montres;
    // The weeks not kept yet, unfolded together beside the window.
    std::vector<QDate> lundis;
    // Starts at the Monday on or before the first day. If debut is Thursday 1 October 2026, the
    // first week is that of Monday 28 September, and its three September days are left out further
    // down.
    for (QDate lundi = occurrences::lundi_de(debut); lundi <= fin; lundi = lundi.addDays(7)) lundis.push_back(lundi);
    // Emptied before the unfolding and taken out whole after it, so that a copy serves the redraw
    // it was made for and no later one.
    _copies_a_montrer.clear();
    _deplier(lundis, _changements_des_semaines);
    std::map<QDate, std::vector<Json>> copies = std::exchange(_copies_a_montrer, {});
    // The weeks in order, each sorted by date first: together, the period in its order.
    for (QDate lundi = occurrences::lundi_de(debut); lundi <= fin; lundi = lundi.addDays(7)) {
        const std::vector<Json>& semaine = _semaine(lundi, _changements_des_semaines);
        // A week lying entirely inside the period is appended whole, with no date to read. Weeks
        // cut by either end go through the day-by-day test below.
        if (lundi >= debut && lundi.addDays(6) <= fin) {
            // A week just unfolded hands over its copy made beside the window.
            const auto copie = copies.find(lundi);
            // Weeks kept from before have no spare copy and are copied from the map; the map's own
            // list is never moved from, as later redraws need it.
            if (copie == copies.end())
                montres.insert(montres.end(), semaine.begin(), semaine.end());
            else if (montres.empty())
                montres = std::move(copie->second);
            else
                montres.insert(montres.end(), std::make_move_iterator(copie->second.begin()),
                               std::make_move_iterator(copie->second.end()));
            continue;
        }
        // In a week cut by the period's edge, lessons dated outside it are dropped, and so is one
        // whose date does not read.
        for (const Json& c : semaine) {
            const auto jour = occurrences::jour_de(valeurs::champ(c, "date"));
            if (jour && *jour >= debut && *jour <= fin) montres.push_back(c);
        }
    }
    return montres;
}

// Kept per chosen class, under an empty key when the view is a teacher's or everybody's, so that
// going from week to week does not read the mirror again.
std::vector<Json> EcranEmploiDuTemps::_conges_regardes() {
    if (!miroir) return {};
    const QString qui = _filtre.count(QStringLiteral("classe")) ? _filtre.at(QStringLiteral("classe")) : QString();
    const auto lus = _conges_lus.find(qui);
    if (lus != _conges_lus.end()) return lus->second;
    return _conges_lus[qui] = _conges_a_lire();
}

std::vector<Json> EcranEmploiDuTemps::_conges_a_lire() {
    const std::vector<Json> rangs =
        miroir->lister(QStringLiteral("conges"), demande().ecole, Json(), {}, std::nullopt, annees_lues());
    std::optional<Json> classe;
    if (_filtre.count(QStringLiteral("classe")))
        classe = miroir->lire(QStringLiteral("classes"), _filtre.at(QStringLiteral("classe")));
    // No class chosen, or a chosen class the mirror does not have: the holidays are then selected
    // without a class. Otherwise the class and the levels both take part.
    if (!classe) return conges::concernant(rangs);
    return conges::concernant(rangs, *classe, miroir->lister(QStringLiteral("niveaux")));
}

// Turns the lessons on display into figures for one week. A slot seen on four Mondays of a month
// from 08:00 to 10:00 counts as one slot and "2 h", not four and "8 h".
void EcranEmploiDuTemps::_preciser_agenda() {
    QSet<QString> vus;
    long long n = 0, minutes = 0;  // the distinct weekly slots, and their minutes
    int changements = 0;
    int dates = 0;
    int impossibles = 0;
    for (const Json& c : agenda->creneaux) {
        const QString statut = texte(c, "statut");
        // Counted before any of the exits below, so cancelled and added lessons are part of the
        // number of changes.
        if (!statut.isEmpty() && statut != QLatin1String("normal")) ++changements;
        if (statut == occurrences::ANNULE) continue;
        // A lesson added on one day is no weekly slot: it is counted apart, and its hours are not
        // those of a week.
        // A lesson that ends before it starts cannot take place: counted apart, its hours not added.
        const auto debut = occurrences::heure_de(valeurs::champ(c, "heure_debut"));
        const auto fin = occurrences::heure_de(valeurs::champ(c, "heure_fin"));
        // Strictly earlier: a lesson whose two times are equal is still an ordinary one, adding 0
        // minutes. This test comes before the one for added lessons, so an added lesson that ends
        // too early counts as impossible and not as dated.
        if (debut && fin && *fin < *debut) {
            ++impossibles;
            continue;
        }
        if (statut == occurrences::AJOUTE) {
            ++dates;
            continue;
        }
        const QString id = texte(c, "id");
        // The same slot comes back once per week shown; its id makes it count the first time only.
        if (vus.contains(id)) continue;
        vus.insert(id);
        ++n;
        minutes += duree(c);
    }
    QString qui = QStringLiteral("toutes les classes");
    if (_filtre.count(QStringLiteral("classe")))
        qui = _choix_classe->currentText();
    else if (_filtre.count(QStringLiteral("enseignant")))
        qui = choix_enseignant->currentText();
    QString phrase = qui + QStringLiteral(" · ") + QString::number(n) + QStringLiteral(" créneau") +
                     (n > 1 ? QStringLiteral("x") : QString()) + QStringLiteral(" par semaine · ") + en_heures(minutes);
    if (dates > 0)
        phrase += QStringLiteral(" · ") + QString::number(dates) + QStringLiteral(" cours daté") +
                  (dates > 1 ? QStringLiteral("s") : QString());
    if (changements > 0)
        phrase += QStringLiteral(" · ") + QString::number(changements) + QStringLiteral(" changement") +
                  (changements > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" sur la période");
    if (impossibles > 0) phrase += QStringLiteral(" · ") + impossibles_laisses(impossibles);
    preciser(phrase);
}

// ==== drawing ====

void EcranEmploiDuTemps::_dessiner_tableau() {
    // The hidden table holds the kept slots for the selection: refilled when they change (the
    // text filter after a load), not when only who or when changes.
    // Slots read again the same (an F5 with nothing new) leave the table as it is.
    if (table_a_refaire_ && !(tableau->rowCount() == static_cast<int>(lignes.size()) && lignes == _lignes_des_semaines))
        ressource::EcranRessource::_dessiner_tableau();
    if (!agenda) return;  // the resource screen draws before the agenda exists
    // With one class chosen, a tint per class would paint everything alike, so the subjects take
    // the colours. A teacher's view and the whole school are tinted by class.
    const QString teinte_par =
        _filtre.count(QStringLiteral("classe")) && !_filtre.at(QStringLiteral("classe")).isEmpty()
            ? QStringLiteral("matiere")
            : QStringLiteral("classe");
    QHash<QString, int> rangs = _rangs_des_classes();
    // The same lessons of the same period keep their layout: painted again only when their tints
    // or the chosen lesson changed.
    const bool teintes = agenda->courant != courant || agenda->teinte_par != teinte_par || agenda->rangs != rangs;
    // Tints and selection are set before the lessons are handed over, so that a layout made by
    // poser paints with the new values.
    agenda->courant = courant;
    agenda->teinte_par = teinte_par;
    agenda->rangs = std::move(rangs);
    agenda->poser(cours_montres(), mode, reference, _conges_regardes());
    if (teintes) agenda->update();
    // Follows poser because the legend is counted from the agenda's own lessons, ranks and tint
    // mode.
    _poser_la_legende();
    // As wide as the longest period it may say, in the font its style gives it, so that going
    // from week to week never moves the buttons under the mouse.
    periode->ensurePolished();
    // The maximum with the present width means the label can grow but never shrink, whichever
    // period comes next.
    periode->setMinimumWidth(std::max(
        periode->minimumWidth(),
        periode->fontMetrics().horizontalAdvance(QStringLiteral("Du 28 septembre 2026 au 3 octobre 2027")) + 8));
    // Written after the agenda has its lessons, since the last day of the week label depends on
    // whether a Sunday column is shown.
    periode->setText(_libelle_periode());
    _preciser_agenda();
    ++redessins;
}

// Sorted by the level's order, then the level's name, then the class's name, and kept until
// _oublier_les_semaines. The legend and the colour ranks both use this one order. Without a mirror
// an empty list is kept in the same way.
const std::vector<Json>& EcranEmploiDuTemps::_classes_ordonnees() {
    if (_classes_lues) return *_classes_lues;
    if (!miroir) return _classes_lues.emplace();
    QHash<QString, Json> niveaux;
    for (Json& n : miroir->lister(QStringLiteral("niveaux"))) niveaux.insert(texte(n, "id"), std::move(n));
    std::vector<Json> classes =
        miroir->lister(QStringLiteral("classes"), demande().ecole, Json(), {}, std::nullopt, annees_lues());
    using Cle = std::tuple<long long, QString, QString>;
    // Each key is built once, with the row's position beside it; the sort then moves these small
    // pairs about, not the JSON rows.
    std::vector<std::pair<Cle, std::size_t>> cles;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const Json& c = classes[i];
        // The value used when the level is not found or its "ordre" is not an integer, which puts
        // the class after every level of lower order.
        long long ordre = 999;
        QString nom_niveau = texte(c, "niveau_nom");
        const auto niveau = niveaux.constFind(texte(c, "niveau"));
        if (niveau != niveaux.constEnd()) {
            const Json& o = valeurs::champ(*niveau, "ordre");
            if (o.is_number_integer()) ordre = o.get<long long>();
            if (nom_niveau.isEmpty()) nom_niveau = texte(*niveau, "nom");
        }
        cles.push_back({{ordre, nom_niveau, texte(c, "nom")}, i});
    }
    // Classes with equal keys stay in the order the mirror gave them. Within one level, "A" comes
    // before "B"; between two levels, the smaller order wins whatever the names.
    std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) {
        const auto& [oa, na, ca] = a.first;
        const auto& [ob, nb, cb] = b.first;
        if (oa != ob) return oa < ob;
        if (const int n = valeurs::comparer(na, nb)) return n < 0;
        return valeurs::comparer(ca, cb) < 0;
    });
    std::vector<Json> triees;
    triees.reserve(classes.size());
    // Each position occurs exactly once in the keys, so every row is moved once and none is read
    // after its move.
    for (const auto& [cle, i] : cles) triees.push_back(std::move(classes[i]));
    return _classes_lues.emplace(std::move(triees));
}

// The rank is the place among all the classes read, not among those on display, so a class keeps
// its rank, and the tint drawn from it, when the week or the filter changes.
QHash<QString, int> EcranEmploiDuTemps::_rangs_des_classes() {
    QHash<QString, int> rangs;
    int rang = 0;
    for (const Json& c : _classes_ordonnees()) rangs.insert(texte(c, "id"), rang++);
    return rangs;
}

QString EcranEmploiDuTemps::_heures(const std::vector<Json>& cours) {
    long long minutes = 0;
    for (const Json& c : cours) minutes += duree(c);
    return en_heures(minutes);
}

// ==== legend ====

void EcranEmploiDuTemps::_poser_la_legende() {
    const theme::Theme& t = theme::Theme::actuel();
    const std::vector<Json>& tous = agenda->creneaux;
    // Each weekly slot once, cancelled days aside: the hours of the week in every mode.
    std::vector<const Json*> comptes;
    QSet<QString> vus;
    for (const Json& c : tous) {
        if (texte(c, "statut") == occurrences::ANNULE) continue;
        const QString id = texte(c, "id");
        if (vus.contains(id)) continue;
        vus.insert(id);
        // Points into the agenda's own list, which stays as it is for the length of this function.
        comptes.push_back(&c);
    }
    // The minutes of each class, added up in one pass (a school of four hundred classes would
    // otherwise read every lesson once per class).
    QHash<QString, long long> minutes_par_classe;
    for (const Json* c : comptes) minutes_par_classe[texte(*c, "classe")] += duree(*c);
    // A class whose only lessons are cancelled has no entry in the totals; value() then gives 0
    // and the legend says "0 h".
    const auto heures_de_la_classe = [&](const QString& classe) { return en_heures(minutes_par_classe.value(classe)); };
    std::vector<calendrier::GroupeLegende> groupes;
    if (agenda->teinte_par == QLatin1String("classe")) {
        QStringList montrees;  // in the order first met, for a stable "Autres"
        QHash<QString, QString> noms;
        for (const Json& c : tous) {
            const QString classe = texte(c, "classe");
            if (!noms.contains(classe)) montrees << classe;
            noms.insert(classe, valeurs::texte_ou_vide(c, "classe_nom"));
        }
        // The classes still to place: each one found in the ordered list is taken out, and what
        // remains goes under "Autres".
        QSet<QString> restantes(montrees.begin(), montrees.end());
        std::vector<calendrier::GroupeLegende> niveaux;
        for (const Json& classe : _classes_ordonnees()) {
            const QString id = texte(classe, "id");
            if (!restantes.contains(id)) continue;
            QString titre = valeurs::texte_ou_vide(classe, "niveau_nom");
            if (titre.isEmpty()) {
                // The mirror's class rows may carry only the level's id: its name then.
                if (const auto n =
                        miroir ? miroir->lire(QStringLiteral("niveaux"), texte(classe, "niveau")) : std::nullopt)
                    titre = valeurs::texte_ou_vide(*n, "nom");
            }
            if (titre.isEmpty()) titre = QStringLiteral("Classes");
            // Groups are matched by title, so two levels with the same name share one, and classes
            // without a level name meet under "Classes".
            auto groupe = std::find_if(niveaux.begin(), niveaux.end(), [&](const auto& g) { return g.titre == titre; });
            if (groupe == niveaux.end()) {
                niveaux.push_back({titre, {}});
                // push_back may move the whole vector, which makes the earlier iterator unusable;
                // the new group is found again from the end.
                groupe = niveaux.end() - 1;
            }
            QString nom = valeurs::texte_ou_vide(classe, "nom");
            if (nom.isEmpty()) nom = noms.value(id);
            if (nom.isEmpty()) nom = QStringLiteral("—");
            // The rank is the one the agenda paints with, so an entry and its lessons have the
            // same tint. The id goes along so that choosing the entry can find the class again.
            groupe->entrees.push_back(
                {id, nom, calendrier::teinte_de_rang(t, agenda->rangs.value(id)), heures_de_la_classe(id)});
            restantes.remove(id);
        }
        QStringList autres;
        for (const QString& c : montrees)
            if (restantes.contains(c)) autres << c;
        // Sorted by name; classes with the same name keep the order in which their lessons were
        // first met.
        std::stable_sort(autres.begin(), autres.end(),
                         [&](const QString& a, const QString& b) { return noms.value(a) < noms.value(b); });
        calendrier::GroupeLegende hors{QStringLiteral("Autres"), {}};
        for (const QString& c : autres) {
            const QString nom = noms.value(c).isEmpty() ? QStringLiteral("—") : noms.value(c);
            // These classes are not in the list read from the mirror, so they have no rank: the
            // entry carries no id, and the tint comes from the class id itself.
            hors.entrees.push_back({QString(), nom, calendrier::_teinte(t, c), heures_de_la_classe(c)});
        }
        // A level literally named "Autres" shares that group.
        auto meme = std::find_if(niveaux.begin(), niveaux.end(),
                                 [](const auto& g) { return g.titre == QLatin1String("Autres"); });
        if (meme != niveaux.end())
            for (auto& e : hors.entrees) meme->entrees.push_back(std::move(e));
        else
            niveaux.push_back(std::move(hors));
        groupes = std::move(niveaux);
    } else {
        struct Matiere {
            QString cle, nom;
            std::vector<Json> cours;
        };
        std::vector<Matiere> matieres;
        for (const Json* c : comptes) {
            QString cle = texte(*c, "matiere");
            // A lesson without a subject id is grouped by subject name. Those with neither share
            // the empty key and appear together as "Toutes matières".
            if (cle.isEmpty()) cle = valeurs::texte_ou_vide(*c, "matiere_nom");
            auto m = std::find_if(matieres.begin(), matieres.end(), [&](const Matiere& x) { return x.cle == cle; });
            if (m == matieres.end()) {
                QString nom = valeurs::texte_ou_vide(*c, "matiere_nom");
                if (nom.isEmpty()) nom = QStringLiteral("Toutes matières");
                matieres.push_back({cle, nom, {}});
                // Taken again from the end, as the insertion may have moved the elements.
                m = matieres.end() - 1;
            }
            m->cours.push_back(*c);
        }
        std::stable_sort(matieres.begin(), matieres.end(),
                         [](const Matiere& a, const Matiere& b) { return a.nom < b.nom; });
        calendrier::GroupeLegende groupe{QStringLiteral("Matières"), {}};
        for (const Matiere& m : matieres)
            groupe.entrees.push_back({QString(), m.nom, calendrier::_teinte(t, m.cle), _heures(m.cours)});
        groupes.push_back(std::move(groupe));
    }
    // Read from every lesson shown, cancelled ones included, unlike the hours above. Only the
    // kinds of change present get an entry, in the fixed order of the list below.
    QSet<QString> statuts;
    for (const Json& c : tous) {
        const QString statut = texte(c, "statut");
        statuts.insert(statut.isEmpty() ? QStringLiteral("normal") : statut);
    }
    calendrier::GroupeLegende changements{QStringLiteral("Changements"), {}};
    for (const auto& [statut, libelle] : std::initializer_list<std::pair<QString, QString>>{
             {occurrences::MODIFIE, QStringLiteral("Modifié ce jour-là")},
             {occurrences::AJOUTE, QStringLiteral("Ajouté")},
             {occurrences::ANNULE, QStringLiteral("Annulé")}})
        if (statuts.contains(statut))
            changements.entrees.push_back({QString(), libelle, calendrier::_encre_du_statut(t, statut), QString()});
    groupes.push_back(std::move(changements));
    legende->poser(std::move(groupes));
}

// The signal is left free on purpose: the move goes through _sur_filtre just as a choice in the
// list does. An id not in the chooser changes nothing, and the class already chosen gives no
// redraw, as its row does not change.
void EcranEmploiDuTemps::_choisir_la_classe(const QString& identifiant) {
    const int i = _choix_classe->findData(identifiant);
    if (i >= 0) _choix_classe->setCurrentIndex(i);
}

// ==== PDF and iCalendar of the view ====

QString copie_du_document(const QString& dossier, const QString& compte, const QString& chemin, const QString& ecole) {
    return QDir(document::dossier_des_documents(dossier, compte)).filePath(document::nom_de_la_copie(chemin, ecole));
}

namespace {

// Encodes a value for a query string. A plus sign becomes %2B before spaces become "+", so the two
// stay distinct: "a b+c" gives "a+b%2Bc". A literal "%20" in the value is first turned into
// "%2520", which the replacement does not touch.
QString encoder(const QString& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(v)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

}  // namespace

QString ouvrir_document(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
                        const QString& titre, const QString& compte) {
    // The view of "everybody" is the viewed school's: its copy is kept under that school.
    return document::ouvrir(parent, client, dossier, chemin, titre, compte, client ? client->ecole : QString());
}

// Mode and date come from the agenda, so the document is asked for what is drawn. For class 12,
// the path ends in "vue=semaine&date=2026-09-28&classe=12".
QString EcranEmploiDuTemps::chemin_du_pdf() const {
    QStringList paires{QStringLiteral("vue=") + encoder(agenda->mode),
                       QStringLiteral("date=") + encoder(agenda->reference.toString(Qt::ISODate))};
    // Always in this order, so that one view gives one path; the name of the local copy is derived
    // from the path.
    for (const char* quel : {"classe", "enseignant"}) {
        const auto f = _filtre.find(QString::fromLatin1(quel));
        if (f != _filtre.end()) paires << QString::fromLatin1(quel) + QLatin1Char('=') + encoder(f->second);
    }
    return QStringLiteral("/emploi-du-temps/pdf/?") + paires.join(QLatin1Char('&'));
}

void EcranEmploiDuTemps::ouvrir_pdf_de_la_vue() {
    if (!miroir) return;
    const QString quand = periode->text().isEmpty() ? agenda->mode : periode->text();
    const QString titre = QStringLiteral("Emploi du temps · ") + _qui_regarde() + QStringLiteral(" · ") + quand;
    const QString phrase = occupation::occupe(this, QStringLiteral("Préparation du document…"), true, [&] {
        return ouvrir_document(this, client, miroir->dossier(), chemin_du_pdf(), titre, miroir->compte());
    });
    // An empty sentence means the document was opened and there is nothing to tell.
    if (phrase.isEmpty()) return;
    // The start of the sentence is how a missing connection is told from another failure, so this
    // text must stay the same as the one ouvrir_document returns. A failure of another kind still
    // reports the network as up.
    const bool sans_reseau = phrase.startsWith(QStringLiteral("Ce document demande"));
    Q_EMIT reseau(!sans_reseau, QString());
    dire(phrase, sans_reseau ? QStringLiteral("alerte") : QStringLiteral("erreur"));
}

// Names the view for the PDF title, the calendar and the proposed file name. It reads the
// chooser's text, which _sur_filtre and _remplir keep in step with the filter.
QString EcranEmploiDuTemps::_qui_regarde() const {
    if (_filtre.count(QStringLiteral("classe"))) return _choix_classe->currentText();
    if (_filtre.count(QStringLiteral("enseignant"))) return choix_enseignant->currentText();
    return QStringLiteral("Toute l'école");
}

QString EcranEmploiDuTemps::_fuseau() const {
    // The zone of the school shown, from its country as the server reads it; known from the copy
    // alone, before any other screen was opened.
    return fuseau_ecole::du_poste(miroir, cache, client);
}

// Built from the same lessons and holidays as the agenda, so the file covers the period on
// display. The pointer receives the number of lessons left out because they end before they start.
QString EcranEmploiDuTemps::contenu_ics(int* impossibles) {
    const QString tz = _fuseau();
    const QString nom = QStringLiteral("Emploi du temps · ") + _qui_regarde();
    return agenda_ics::calendrier(agenda_ics::evenements(cours_montres(), _conges_regardes(), impossibles), nom, tz,
                                  agenda_ics::decalage_qt(tz));
}

// A path given by the caller skips the file dialog, though replacing a file may still have to be
// confirmed if the extension changes the name. Closing the dialog without choosing ends quietly.
void EcranEmploiDuTemps::exporter_ics(const std::optional<QString>& chemin) {
    QString choisi = chemin.value_or(QString());
    if (!chemin) {
        const QString propose =
            QDir::homePath() + QStringLiteral("/Documents/") + agenda_ics::nom_de_fichier(_qui_regarde(), reference);
        choisi = modale::fichier_a_enregistrer(this, QStringLiteral("Exporter l'agenda"), propose,
                                               QStringLiteral("Agenda (*.ics)"));
        if (choisi.isEmpty()) return;
    }
    const QString cible = export_::avec_extension(choisi, QStringLiteral("ics"));
    // The dialog confirmed replacing what it showed, never the file the extension leads to.
    if (cible != choisi && QFileInfo::exists(cible) &&
        !modale::confirmer(this, export_::TITRE_REMPLACER, export_::question_remplacer(cible),
                           QStringLiteral("Remplacer"))) {
        dire(export_::EXPORT_ANNULE, QStringLiteral("info"));
        return;
    }
    int impossibles = 0;
    const QByteArray octets = contenu_ics(&impossibles).toUtf8();
    // Must be known before the write: after commit the file exists in either case, and only a new
    // one is given the shared mode.
    const bool nouveau = !QFileInfo::exists(cible);
    QSaveFile f(cible);
    // Written in one step: a failed write leaves any earlier file of that name untouched.
    const bool ecrit = f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size() && f.commit();
    // A file given to others: the user's usual mode, not the workstation's private one.
    if (ecrit && nouveau) config::restreindre(cible, config::mode_partage());
    if (!ecrit) {
        dire(QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : ") + f.errorString(),
             QStringLiteral("erreur"));
        return;
    }
    QString phrase = QStringLiteral("Exporté : ") + cible +
                     QStringLiteral(". Ouvrez-le avec Outlook, Google Agenda ou le Calendrier.");
    // The export succeeded, but the user is warned that some lessons on screen are not in the
    // file.
    if (impossibles > 0)
        phrase += QLatin1Char(' ') + impossibles_laisses(impossibles) + QStringLiteral(" : ils n'y sont pas.");
    dire(phrase, impossibles > 0 ? QStringLiteral("alerte") : QStringLiteral("info"));
}

// No parent is given to the screen, so the caller has to take it over. Its clock is settled when
// this function runs, not when the maker is registered.
ecran::Fabrique fabrique() {
    return [](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        auto* e = new EcranEmploiDuTemps(client, capacites, cache);
        e->setObjectName(QStringLiteral("Ecran_emploi_du_temps"));
        return static_cast<ecran::EcranMetier*>(e);
    };
}

}  // namespace emploi
