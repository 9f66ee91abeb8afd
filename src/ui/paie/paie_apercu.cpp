// The payroll preview of a month: the server's figures drawn as received (four cards, one line
// per person), and the generation of the month's payslips through the write road.
#include "socle/valeurs.h"
#include "ui/paie/paie.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "stockage/miroir.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace ui::paie {

namespace {

// A key of an object, null when absent or when the value is no object.
const Json& cle(const Json& objet, const char* nom) { return valeurs::champ(objet, nom); }

// Pads the month so that the identifier built in generer() has a fixed width: 3 gives "03", 12
// stays "12".
QString deux_chiffres(int n) { return n < 10 ? QLatin1Char('0') + QString::number(n) : QString::number(n); }

}  // namespace

// `ecran_` must not be null, since its client is read in the initializer list. Nothing is
// requested from the server here: lue_ stays empty and the table has no row until charger() runs.
// bouton_generer starts null and exists only once the footer is built below.
PageApercuPaie::PageApercuPaie(ecran::EcranMetier* ecran_, QWidget* parent)
    : modale::Page(QStringLiteral("Aperçu de la paie du mois"),
                   QStringLiteral("Ce que le mois coûtera, personne par personne, avant de générer les fiches."),
                   parent ? parent : ecran_, 1100),
      ecran(ecran_),
      client(ecran_->client),
      choix_mois(new QComboBox(this)),
      choix_annee(new QSpinBox(this)),
      chiffres(new widgets::GrilleDeCartes(this)),
      tableau(new QTableWidget(this)),
      bouton_generer(nullptr) {
    auto* choix = new QHBoxLayout;
    choix->setSpacing(10);
    choix->addWidget(new QLabel(QStringLiteral("Mois"), this));
    for (int m = 1; m <= 12; ++m) {
        const QString nom = MOIS[static_cast<std::size_t>(m)];
        // The month number travels as the item's data; periode() reads that back, so the label can
        // change without touching the logic.
        choix_mois->addItem(nom.left(1).toUpper() + nom.mid(1), m);
    }
    const QDate aujourdhui = jour_de_l_ecole::aujourdhui();
    // The index counts from 0 and the month from 1: March, 3, selects index 2.
    choix_mois->setCurrentIndex(aujourdhui.month() - 1);
    choix->addWidget(choix_mois);
    choix->addWidget(new QLabel(QStringLiteral("Année"), this));
    choix_annee->setRange(2000, 2100);
    choix_annee->setValue(aujourdhui.year());
    choix->addWidget(choix_annee);
    auto* voir = new QPushButton(QStringLiteral("Voir"), this);
    choix->addWidget(voir);
    choix->addStretch(1);
    corps->addLayout(choix);

    corps->addWidget(chiffres);

    tableau->setObjectName(QStringLiteral("TableauApercuPaie"));
    tableau::habiller(tableau, COLONNES_APERCU, 0);
    widgets::clavier_du_tableau(tableau, {}, [this](const QPoint& point) { _menu_de_l_apercu(point); });
    corps->addWidget(tableau, 1);

    QPushButton* fermer = bouton(QStringLiteral("Fermer"));
    connect(fermer, &QPushButton::clicked, this, &PageApercuPaie::reject);
    bouton_generer = bouton(QStringLiteral("Générer les fiches"), QStringLiteral("principal"));
    // Stays off until a read has recorded a period and found at least one payslip to generate.
    bouton_generer->setEnabled(false);
    connect(bouton_generer, &QPushButton::clicked, this, &PageApercuPaie::generer);
    connect(voir, &QPushButton::clicked, this, &PageApercuPaie::charger);
    // The keyboard goes as the page reads: the choosers, "Voir", the table, then the footer.
    setTabOrder(choix_mois, choix_annee);
    setTabOrder(choix_annee, voir);
    setTabOrder(voir, tableau);
    setTabOrder(tableau, fermer);
    setTabOrder(fermer, bouton_generer);
    // A period chosen but not read yet: its figures are not on screen, nothing is generated.
    connect(choix_mois, &QComboBox::currentIndexChanged, this, [this](int) { _permettre(); });
    // Both choosers are connected after today's values were set and after bouton_generer was
    // created, because _permettre() dereferences that button. Connected earlier, the first
    // setCurrentIndex() or setValue() could reach it while still null.
    connect(choix_annee, &QSpinBox::valueChanged, this, [this](int) { _permettre(); });
}

std::pair<int, int> PageApercuPaie::periode() const {
    return {choix_mois->currentData().toInt(), choix_annee->value()};
}

void PageApercuPaie::charger() {
    // Taken once, so that the request and the period recorded in lue_ are the same.
    const auto [mois, annee] = periode();
    try {
        const Json reponse = client->get(
            QStringLiteral("/ressources/fiches-paie/apercu/"),
            {{QStringLiteral("mois"), QString::number(mois)}, {QStringLiteral("annee"), QString::number(annee)}});
        // A reply that is no object becomes an empty one, which _dessiner() shows as no card and
        // no row.
        apercu = reponse.is_object() ? reponse : Json::object();
        dire(QString());
    } catch (const HorsLigne&) {
        // The figures of the earlier period are dropped on failure, otherwise they would stay on
        // screen under the newly chosen month.
        apercu = Json::object();
        dire(HORS_LIGNE, QStringLiteral("alerte"));
    } catch (const ErreurApi& e) {
        apercu = Json::object();
        dire(QStringLiteral("L'établissement a répondu : ") + e.message(), QStringLiteral("erreur"));
    }
    // Set before _dessiner(), which ends by comparing lue_ with the choosers. It is recorded after
    // a failure too: the button still stays off, because an empty preview gives a count of 0.
    lue_ = std::make_pair(mois, annee);
    _dessiner();
}

// Redraws everything from `apercu` alone and refreshes a_generer_, the count that the button's
// label and state depend on. A missing key reads as null, so an amount shows "—" and a missing
// "lignes" gives an empty table.
void PageApercuPaie::_dessiner() {
    QList<QWidget*> cartes_posees;
    const Json& lignes = cle(apercu, "lignes");
    const Json& totaux = cle(apercu, "totaux");
    const Json& compte = cle(apercu, "a_generer");
    // Any JSON number is accepted and cut to a whole one, 2.0 giving 2; a missing count or one
    // sent as text counts as 0.
    a_generer_ = compte.is_number() ? static_cast<long long>(compte.get<double>()) : 0;
    const int n = lignes.is_array() ? static_cast<int>(lignes.size()) : 0;

    if (!apercu.empty()) {
        const QString symbole = monnaie::symbole();
        const struct {
            const char* titre;
            const char* cle;
            const char* precision;
        } cartes[] = {{"Masse salariale", "masse_salariale", "somme des nets"},
                      {"Charges patronales", "charges_patronales", "à la charge de l'école"},
                      {"Coût total", "cout_total", "brut et charges"}};
        for (const auto& c : cartes)
            cartes_posees << new widgets::CarteChiffre(QString::fromUtf8(c.titre), _somme(cle(totaux, c.cle)), symbole,
                                                       QString::fromUtf8(c.precision));
        // The count to generate is set against the number of lines received: 2 of 5 reads "2",
        // "sur 5 personnes"; the plural starts at two.
        cartes_posees << new widgets::CarteChiffre(QStringLiteral("À générer"), QString::number(a_generer_), QString(),
                                                   QStringLiteral("sur ") + QString::number(n) +
                                                       QStringLiteral(" personne") +
                                                       (n > 1 ? QStringLiteral("s") : QString()));
    }
    // In as many columns as the page's width holds, on two rows on a small screen.
    chiffres->poser(cartes_posees);

    tableau->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        // An entry that is no object still takes its row: each key reads as null, so the name and
        // the amounts show "—".
        const Json& l = lignes.at(static_cast<std::size_t>(r));
        const QString personne = _forme_texte(cle(l, "personne"));
        const std::vector<tableau::Cellule> cellules = {
            {.texte = personne.isEmpty() ? QStringLiteral("—") : personne, .fort = true},
            {.texte =
                 cle(l, "type") == Json("enseignant") ? QStringLiteral("Enseignant") : QStringLiteral("Personnel")},
            {.texte = _somme(cle(l, "brut")), .nombre = true},
            {.texte = _somme(cle(l, "retenues")), .nombre = true},
            {.texte = _somme(cle(l, "charges_patronales")), .nombre = true},
            {.texte = _somme(cle(l, "net")), .nombre = true},
            {.texte = _forme_texte(cle(l, "statut_libelle")),
             .ton = cle(l, "deja_generee") == Json(true) ? QStringLiteral("ok") : QStringLiteral("alerte")},
        };
        // The header takes its alignment from the cells of the first row, so an empty preview
        // leaves it as it was. The cells must keep the order of COLONNES_APERCU, since they are
        // placed by position.
        if (r == 0) tableau::aligner_entete(tableau, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c)
            tableau::poser_cellule(tableau, r, c, cellules[static_cast<std::size_t>(c)]);
    }
    bouton_generer->setText(a_generer_ == 0
                                ? QStringLiteral("Tout est généré")
                                : QStringLiteral("Générer ") + QString::number(a_generer_) + QStringLiteral(" fiche") +
                                      (a_generer_ > 1 ? QStringLiteral("s") : QString()));
    _permettre();
}

// An empty lue_ equals no period, so the button is off before the first read. With March 2026
// read, choosing April turns it off, and going back to March turns it on again without another
// request.
void PageApercuPaie::_permettre() { bouton_generer->setEnabled(a_generer_ > 0 && lue_ == periode()); }

// Builds one request for the whole month, hands it to the write road, copies any payslips returned
// into the mirror, then reloads the screen. Each early return leaves both the mirror and the
// screen untouched.
void PageApercuPaie::generer() {
    if (!ecran->file) {
        dire(SANS_FILE, QStringLiteral("erreur"));
        return;
    }
    // Only the period whose figures are on screen.
    if (lue_ != periode()) return;
    const auto [mois, annee] = periode();
    api::envoi::Geste geste;
    geste.libelle =
        QStringLiteral("Paie de ") + MOIS[static_cast<std::size_t>(mois)] + QLatin1Char(' ') + QString::number(annee);
    geste.methode = QStringLiteral("POST");
    geste.url = QStringLiteral("/ressources/fiches-paie/generer/");
    geste.corps = Json{{"mois", mois}, {"annee", annee}};
    // Made from the period alone, so asking twice for March 2026 gives the same identifier,
    // "paie:2026-03".
    geste.identifiant = QStringLiteral("paie:") + QString::number(annee) + QLatin1Char('-') + deux_chiffres(mois);
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(*client, *ecran->file, geste);
    } catch (const ErreurApi& e) {
        dire(QStringLiteral("L'établissement a répondu : ") + e.message(), QStringLiteral("erreur"));
        return;
    }
    // Null when the request was only queued or came back without a payload; `fiches` is then no
    // array and the mirror is left alone.
    const Json charge = resultat.envoye && resultat.charge ? *resultat.charge : Json();
    // Two reply shapes are accepted: an object holding "fiches", or the bare array. `fiches`
    // refers into `charge`, which therefore has to stay a named local until the mirror is written.
    const Json& fiches = charge.is_object() ? cle(charge, "fiches") : charge;
    if (ecran->miroir && fiches.is_array()) {
        std::vector<Json> lignes;
        for (const Json& f : fiches)
            if (f.is_object() && _donnee(f, "id")) lignes.push_back(f);
        ecran->miroir->poser(QStringLiteral("fiches-paie"), lignes);
    }
    // The screen's reload waits on the server and may close this page meanwhile: the outcome is
    // then said on the screen it leaves.
    const QString libelle = resultat.libelle();
    const QString ton = resultat.envoye ? QStringLiteral("info") : QStringLiteral("alerte");
    // Both pointers are taken before the reload and turn null if their object is destroyed. `sous`
    // is a separate local because `ecran` is a member, and can no longer be read once this page is
    // gone. After recharger(), nothing may touch `this` before `garde` has been checked.
    const QPointer<PageApercuPaie> garde(this);
    const QPointer<ecran::EcranMetier> sous(ecran);
    sous->recharger();
    if (!garde) {
        if (sous) sous->dire(libelle, ton);
        return;
    }
    dire(libelle, ton);
    // A queued request has not reached the server yet, so its preview would show the same figures;
    // only a sent one is worth reading again.
    if (resultat.envoye) charger();
}

widgets::MenuContextuel* PageApercuPaie::_menu_de_l_apercu(const QPoint& position) {
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    auto* menu = new widgets::MenuContextuel(this);
    widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    // Never shown, so WA_DeleteOnClose would not free it: it is deleted by hand.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    // The menu frees itself on closing, so the returned pointer is good only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->ouvrir(tableau->viewport()->mapToGlobal(position));
    return menu;
}

}  // namespace ui::paie
