// The template editor page: its state, its layout and the connection of every widget, the sheet
// it draws, the judging of the template and the redrawing of the page background.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"
#include "ui/kit/selecteur.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace editeur_modele {

namespace {

// A row without an id is a template not yet stored, hence the title without a name.
QString titre_de(const Json& ligne) {
    if (valeurs::texte_de(ligne, "id").isEmpty()) return QStringLiteral("Nouveau modèle de document");
    return QStringLiteral("Modèle : ") + valeurs::texte_de(ligne, "nom");
}

// The entry whose data is `code`, -1 when none is.
int entree_de(const QComboBox& choix, const QString& code) {
    for (int i = 0; i < choix.count(); ++i)
        if (choix.itemData(i).toString() == code) return i;
    return -1;
}

QPushButton* discret(const QString& texte, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setProperty("role", QStringLiteral("discret"));
    return b;
}

}  // namespace

// The order of construction matters: the template is read first, the widgets are built and given
// their initial values, the change signals are connected, and only then are the blocks rebuilt and
// the reference state taken.
EditeurModele::EditeurModele(const Json& ligne_, const Paires& ecoles, const QString& ecole,
                             const QMap<QString, QPixmap>& images_, const Paires& images_du_modele_,
                             AjouterImage ajouter_image_, QWidget* parent)
    : modale::Page(titre_de(valeurs::objet_ou_vide(ligne_)),
                   QStringLiteral("La page telle qu'elle s'imprimera, avec des valeurs d'exemple. Glissez les blocs ; "
                                  "étirez-les par leur coin."),
                   parent, 1280) {
    setObjectName(QStringLiteral("EditeurModele"));
    const Json& ligne = valeurs::objet_ou_vide(ligne_);
    identifiant = valeurs::texte_de(ligne, "id");
    resize(1280, 860);

    type_document = valeurs::texte_ou_vide(ligne, "type_document");
    if (type_document.isEmpty()) type_document = QStringLiteral("certificat_scolarite");
    const Json& stockee = valeurs::champ(ligne, "mise_en_page");
    // A row with no layout starts from the default of its document type. Stored or default, the
    // layout goes through `normaliser`, and the next line makes sure that `blocs` is an array.
    modele = mise_en_page::normaliser(valeurs::vide(stockee) ? mise_en_page::defaut(type_document) : stockee);
    if (!modele.contains("blocs") || !modele["blocs"].is_array()) modele["blocs"] = Json::array();
    // Converted once here, because `feuille()` hands this map of images to the renderer at each
    // redraw.
    for (auto it = images_.cbegin(); it != images_.cend(); ++it) images.insert(it.key(), it.value().toImage());
    images_du_modele = images_du_modele_;
    ajouter_image = std::move(ajouter_image_);

    // Top row: name, type, school, format, active.
    auto* haut = new QHBoxLayout;
    nom = new QLineEdit(this);
    // The name falls back in steps: the stored one, then the label of the document type, then
    // "Modèle".
    QString texte_nom = valeurs::texte_ou_vide(ligne, "nom");
    if (texte_nom.isEmpty()) texte_nom = mise_en_page::LIBELLES_TYPES.value(type_document);
    if (texte_nom.isEmpty()) texte_nom = QStringLiteral("Modèle");
    nom->setText(texte_nom);
    nom->setPlaceholderText(QStringLiteral("Nom du modèle"));
    haut->addWidget(nom, 2);

    choix_type = new selecteur::Selecteur(this, QStringLiteral("Document…"));
    for (const mise_en_page::TypeDocument& t : mise_en_page::TYPES) choix_type->addItem(t.libelle, t.code);
    choix_type->setCurrentIndex(entree_de(*choix_type, type_document));
    // The type and the school can be chosen only while the template is new; once it has an id,
    // both lists are locked.
    choix_type->setEnabled(identifiant.isEmpty());
    haut->addWidget(choix_type, 1);

    choix_ecole = new selecteur::Selecteur(this, QStringLiteral("École…"));
    for (const auto& [id, libelle] : ecoles) choix_ecole->addItem(libelle, id);
    // The template's own school comes before the one passed by the caller. A wanted school that is
    // not in the list gives -1, which is raised to 0 and so selects the first entry.
    QString ecole_voulue = valeurs::texte_ou_vide(ligne, "ecole");
    if (ecole_voulue.isEmpty()) ecole_voulue = ecole;
    // No school wanted: none chosen (the list would take its first entry by itself).
    choix_ecole->setCurrentIndex(
        ecole_voulue.isEmpty() || choix_ecole->count() == 0 ? -1 : std::max(0, entree_de(*choix_ecole, ecole_voulue)));
    choix_ecole->setEnabled(identifiant.isEmpty());
    // With a single school the list is hidden but keeps its selection, which `erreurs` still
    // reads.
    choix_ecole->setVisible(choix_ecole->count() > 1);
    haut->addWidget(choix_ecole, 1);

    choix_format = new selecteur::Selecteur(this, QStringLiteral("Format…"));
    for (const mise_en_page::FormatPage& f : mise_en_page::FORMATS_PAGE) choix_format->addItem(f.libelle, f.code);
    // A format code absent from the list gives -1, so nothing is selected rather than a wrong
    // format.
    choix_format->setCurrentIndex(
        entree_de(*choix_format, valeurs::texte_de(valeurs::champ(modele, "page"), "format")));
    haut->addWidget(choix_format, 1);

    // On a small screen the choosers give up width before the name does: the name stays readable.
    nom->setMinimumWidth(180);
    for (QWidget* choix :
         {static_cast<QWidget*>(choix_type), static_cast<QWidget*>(choix_ecole), static_cast<QWidget*>(choix_format)})
        choix->setMinimumWidth(110);

    actif = new QCheckBox(QStringLiteral("Actif : sert à chaque impression"), this);
    const Json& est_actif = valeurs::champ(ligne, "est_actif");
    // Without a stored value, a new template starts active and an existing one inactive; otherwise
    // the stored value decides.
    actif->setChecked(est_actif.is_null() ? identifiant.isEmpty() : !valeurs::vide(est_actif));
    haut->addWidget(actif);
    corps->addLayout(haut);

    // Middle row: palette and list, the page, the settings.
    auto* milieu = new QHBoxLayout;
    auto* gauche = new QWidget(this);
    gauche->setFixedWidth(220);
    auto* colonne = new QVBoxLayout(gauche);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->addWidget(_etiquette(QStringLiteral("Ajouter")));
    for (const mise_en_page::Code& genre : mise_en_page::TYPES_BLOC) {
        QPushButton* b = discret(genre.libelle, gauche);
        // The code is captured by copy: the click comes long after the loop variable has gone.
        connect(b, &QPushButton::clicked, this, [this, code = genre.code] { ajouter_bloc(code); });
        colonne->addWidget(b);
        if (genre.code == QLatin1String("tableau_notes")) bouton_notes = b;
    }
    colonne->addSpacing(8);
    colonne->addWidget(_etiquette(QStringLiteral("Blocs, du fond vers le dessus")));
    liste = new QListWidget(gauche);
    colonne->addWidget(liste, 1);
    // Adds a row of two buttons to the left column and returns both. The handlers are `auto`
    // parameters because each lambda has a type of its own.
    const auto paire = [&](const QString& a, const QString& b, auto sur_a, auto sur_b) {
        auto* rangee = new QHBoxLayout;
        QPushButton* ba = discret(a, gauche);
        QPushButton* bb = discret(b, gauche);
        connect(ba, &QPushButton::clicked, this, sur_a);
        connect(bb, &QPushButton::clicked, this, sur_b);
        rangee->addWidget(ba);
        rangee->addWidget(bb);
        colonne->addLayout(rangee);
        return std::pair{ba, bb};
    };
    // The list runs from the back to the top, so a step of 1 goes towards the top and -1 towards
    // the back.
    paire(
        QStringLiteral("Vers le dessus"), QStringLiteral("Vers le fond"), [this] { reordonner(1); },
        [this] { reordonner(-1); });
    paire(
        QStringLiteral("Dupliquer"), QStringLiteral("Retirer"), [this] { dupliquer_le_bloc(); },
        [this] { supprimer_le_bloc(); });
    QPushButton* livre = discret(QStringLiteral("Repartir du modèle livré"), gauche);
    connect(livre, &QPushButton::clicked, this, [this] { repartir_du_modele_livre(); });
    colonne->addWidget(livre);
    // This is the one row whose buttons are kept: `std::tie` unpacks the returned pair into the
    // two members.
    std::tie(bouton_importer, bouton_exporter) = paire(
        QStringLiteral("Importer…"), QStringLiteral("Exporter…"), [this] { importer(); }, [this] { exporter(); });
    bouton_importer->setToolTip(
        QStringLiteral("Un modèle Mirevo (.json), un papier à en-tête (image ou PDF) en fond, ou le "
                       "texte d'un document Word, LibreOffice, d'une page web"));
    bouton_exporter->setToolTip(
        QStringLiteral("Le modèle en .json, à reprendre sur un autre poste ou dans une autre école"));
    milieu->addWidget(gauche);

    scene = new QGraphicsScene(this);
    // Starts as an empty pixmap, which `_redessiner_le_fond` replaces. The z value of -1 keeps the
    // page beneath items at the default 0.
    fond = scene->addPixmap(QPixmap());
    fond->setZValue(-1);
    vue = new VuePage(scene, this);
    milieu->addWidget(vue, 1);

    reglages = new QWidget(this);
    reglages->setFixedWidth(300);
    formulaire = new QFormLayout(reglages);
    milieu->addWidget(reglages);
    corps->addLayout(milieu, 1);

    verdict = new QLabel(this);
    verdict->setTextFormat(Qt::PlainText);
    verdict->setWordWrap(true);
    verdict->setObjectName(QStringLiteral("SousTitre"));
    corps->addWidget(verdict);

    bouton_apercu = bouton(QStringLiteral("Aperçu PDF"), QString(), true);
    connect(bouton_apercu, &QPushButton::clicked, this, [this] { apercu(); });
    QPushButton* fermer = bouton(QStringLiteral("Fermer"));
    // The local button `fermer` hides the method of the same name, hence the explicit `this->`.
    connect(fermer, &QPushButton::clicked, this, [this] { this->fermer(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });

    // The initial entries are set: from now on a change is the person's.
    connect(nom, &QLineEdit::textChanged, this, [this] { _juger(); });
    connect(choix_type, &QComboBox::currentIndexChanged, this, [this] { _sur_type(); });
    connect(choix_format, &QComboBox::currentIndexChanged, this, [this] { _sur_format(); });
    connect(liste, &QListWidget::currentRowChanged, this, [this](int rang) { _sur_liste(rang); });
    connect(scene, &QGraphicsScene::selectionChanged, this, [this] { _sur_selection(); });

    _reconstruire();
    // Taken after the rebuild, so that whatever the rebuild settles in the state belongs to the
    // reference and does not count as a change.
    _etat_enregistre = _etat();
}

EditeurModele::~EditeurModele() {
    vider_le_rebut();
    // The scene deletes the items still on it; none may reach back to the editor meanwhile.
    _remplissage = true;
    // The base class destroys the child widgets after this body, when the editor's own members are
    // already gone. A selection or row change emitted at that moment would otherwise run the
    // lambdas connected in the constructor.
    for (QObject* o : std::initializer_list<QObject*>{scene, liste, nom, choix_type, choix_format})
        o->blockSignals(true);
}

// The list owns its items. Emptying it after the deletes leaves no dangling pointer, so the
// destructor can call this whether or not it has run before.
void EditeurModele::vider_le_rebut() {
    for (ItemBloc* item : rebut_) delete item;
    rebut_.clear();
}

// Returned without a parent; the layout that receives the label gives it one.
QLabel* EditeurModele::_etiquette(const QString& texte) {
    auto* l = new QLabel(texte);
    l->setTextFormat(Qt::PlainText);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

// A missing or unknown format falls back to the `a4_portrait` dimensions, so the scene has a size
// even when no page can be drawn.
mise_en_page::Dimensions EditeurModele::_page() const {
    const QString format = valeurs::texte_de(valeurs::champ(modele, "page"), "format");
    return mise_en_page::DIMENSIONS.value(format, mise_en_page::DIMENSIONS.value(QStringLiteral("a4_portrait")));
}

// Built afresh from the current template at each call, with example values turned into text. The
// example marks are added for a `bulletin` alone.
rendu_modele::Feuille EditeurModele::feuille() const {
    rendu_modele::Feuille f{modele, type_document};
    const Json exemple = mise_en_page::exemple(type_document);
    for (const auto& [cle, valeur] : exemple.items())
        f.valeurs.insert(QString::fromStdString(cle), valeurs::texte_ou_vide(valeur));
    f.images = images;
    if (type_document == QLatin1String("bulletin"))
        for (const Json& rang : mise_en_page::NOTES_EXEMPLE) f.notes.push_back(rang);
    return f;
}

// Messages put in front come out in reverse order: the school, then the name, then the faults of
// the layout. An empty list of schools asks for no choice, whereas a filled list with nothing
// selected yields an empty text and the message.
QStringList EditeurModele::erreurs() const {
    QStringList e = mise_en_page::valider(modele, type_document);
    if (valeurs::sans_blancs(nom->text()).isEmpty()) e.prepend(QStringLiteral("Donnez un nom au modèle."));
    if (choix_ecole->count() > 0 && choix_ecole->currentData().toString().isEmpty())
        e.prepend(QStringLiteral("Choisissez l'école."));
    return e;
}

void EditeurModele::_juger() {
    const QStringList e = erreurs();
    bouton_enregistrer->setEnabled(e.isEmpty());
    // With five errors the verdict shows the first three followed by an ellipsis; with exactly
    // three there is none. No error leaves the verdict empty and saving enabled.
    QString texte = e.mid(0, 3).join(QStringLiteral(" · "));
    if (e.size() > 3) texte += QStringLiteral(" …");
    verdict->setText(texte);
}

void EditeurModele::_redessiner_le_fond() {
    const QString format = valeurs::texte_de(valeurs::champ(modele, "page"), "format");
    QPixmap page;
    // A format the renderer does not know leaves the desk bare; the verdict says why.
    if (mise_en_page::DIMENSIONS.contains(format)) {
        // Drawn at twice the scale and marked with a pixel ratio of 2, so it keeps its size in the
        // scene with twice the detail: a page 200 units wide is drawn 400 × ECHELLE pixels wide
        // and occupies 200 × ECHELLE.
        page = QPixmap::fromImage(rendu_modele::image(feuille(), ECHELLE * 2));
        page.setDevicePixelRatio(2.0);
    }
    fond->setPixmap(page);
    fond->setPos(0, 0);
    const mise_en_page::Dimensions d = _page();
    // The margin is counted twice in each size because the rectangle starts one margin before the
    // origin; the page itself stays at (0, 0).
    scene->setSceneRect(-MARGE_SCENE, -MARGE_SCENE, d.largeur * ECHELLE + 2 * MARGE_SCENE,
                        d.hauteur * ECHELLE + 2 * MARGE_SCENE);
}

// The zero-delay timer fires once control is back in the event loop. Giving it `this` as context
// drops the call if the editor is destroyed before then.
void EditeurModele::showEvent(QShowEvent* evenement) {
    modale::Page::showEvent(evenement);
    ajuster_la_vue();
    // Once more when the layout has given the view its size.
    QTimer::singleShot(0, this, [this] { ajuster_la_vue(); });
}

}  // namespace editeur_modele
