// The graphical editor of document templates: the page drawn by the printing renderer with example
// values as the background of a graphics scene, one outline item per block over it (chosen,
// dragged, stretched by its bottom-right corner, nudged with the arrows), the palette of block
// kinds, the list of blocks from the back to the front, the document type, the page format and
// the settings pane of the chosen block. The template dictionary `modele` is the only truth: the
// items read their geometry from it and hand it back at the end of every gesture, snapped to the
// 0.5 mm grid and kept on the page; after every change the page is drawn again and the template is
// judged by the template rule, which enables "Enregistrer" or says why not.
//
// The canvas colours are fixed, the same in both display modes: they belong to the page.
#pragma once

#include "regles/modeles/mise_en_page.h"
#include "rendu/rendu_modele.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QColor>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The body of the signal `enregistre` travels as a meta-type (declared once for the whole UI).
#ifndef MIREVO_METATYPE_JSON
#define MIREVO_METATYPE_JSON
Q_DECLARE_METATYPE(Json)
#endif

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace selecteur {
class Selecteur;
}

namespace editeur_modele {

// Scene units per millimetre.
inline constexpr double ECHELLE = 3.0;
// The snap step in millimetres, and the distance of a plain arrow-key nudge.
inline constexpr double PAS = 0.5;
// Outline of the chosen block and fill of its corner handle.
inline const QColor COULEUR_SELECTION{47, 128, 237};
// The desk around the page.
inline const QColor COULEUR_BUREAU{0xE3, 0xE6, 0xEB};
// Scene margin around the page, in scene units.
inline constexpr double MARGE_SCENE = 20.0;

// (identifier, name) pairs: the schools offered, the images stored with the template.
using Paires = std::vector<std::pair<QString, QString>>;
// Creates an image of the template from a file: the template's identifier and the file's path
// give the new image's identifier, or none when the creation was refused.
using AjouterImage = std::function<std::optional<QString>(const QString& modele, const QString& chemin)>;

// The 0.5 mm snap: the nearest multiple of PAS, an exact half step going to the even multiple,
// rounded to 2 decimals (0.25 → 0, 0.75 → 1, 12.74 → 12.5).
double _caler(double valeur);

class EditeurModele;

// The outline of one block over the page image. It holds no geometry of its own: it reads its
// block from the editor's template at each use and hands its rectangle back at every release.
class ItemBloc : public QGraphicsRectItem {
public:
    // Side of the drawn corner handle, in scene units.
    static constexpr double POIGNEE = 7.0;

    ItemBloc(EditeurModele& editeur, int rang);

    // The block at `rang` of the editor's template.
    Json& bloc() const;
    // Places and sizes the item from its block (a line at least 1 mm, another block 0.5 mm).
    void replacer();

    void paint(QPainter* peintre, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

    EditeurModele& editeur;
    const int rang;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* evenement) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* evenement) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* evenement) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    // Whether a point of the item's coordinates lies in the corner handle's hit area.
    bool _sur_la_poignee(const QPointF& point) const;
    // A stretch by the corner is under way.
    bool _etire = false;
};

// The view of the page: antialiased, on the grey desk, zoomed by Control and the wheel.
class VuePage : public QGraphicsView {
public:
    explicit VuePage(QGraphicsScene* scene, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* evenement) override;
    // Reached by Tab, the view hands the keyboard to the chosen block, so that the arrows move it.
    void focusInEvent(QFocusEvent* evenement) override;
};

class EditeurModele : public modale::Page {
    Q_OBJECT
public:
    // `ligne`: the template row (null or empty for a new one); the schools offered and the one to
    // choose when the row names none; the pictures by key ("logo", "fichier:" and an image
    // identifier); the template's images; the image callback. Throws ValeurRefusee when the row
    // has no layout and its type is unknown.
    EditeurModele(const Json& ligne, const Paires& ecoles, const QString& ecole, const QMap<QString, QPixmap>& images,
                  const Paires& images_du_modele, AjouterImage ajouter_image, QWidget* parent = nullptr);
    ~EditeurModele() override;

    // --- The page ---
    // The sheet to draw: the live template with the example values of its type.
    rendu_modele::Feuille feuille() const;
    // What keeps the template from being saved: the school, the name, then the template rule.
    QStringList erreurs() const;

    // --- Blocks ---
    void ajuster_la_vue();
    void choisir(std::optional<int> rang);
    void ajouter_bloc(const QString& genre);
    void supprimer_le_bloc();
    void dupliquer_le_bloc();
    void reordonner(int sens);
    void deplacer(int rang, double dx, double dy);
    void geometrie_de_l_item(ItemBloc& item);

    // --- Type, format and settings pane ---
    void repartir_du_modele_livre();

    // --- The settings of each block kind ---
    // A grades-table column ticked or unticked: the chosen block's columns, in canonical order
    // when a column is added.
    void basculer(bool coche, const QString& colonne);

    // --- Images and template files ---
    void ajouter_une_image();
    void poser_l_image(const QString& chemin);
    void importer();
    void importer_le_fichier(const QString& chemin);
    void exporter();

    // --- Preview and saving ---
    void apercu();
    Json corps_a_enregistrer() const;
    void enregistrer();
    // The receiver of `enregistre` says, while the signal is delivered, that the write was
    // refused: the sentence takes the place of the confirmation, and a refused creation gives
    // its identifier back.
    void refuser_l_enregistrement(const QString& phrase);
    // « Fermer », Escape and Ctrl+W: with changes not saved, asks before throwing them away.
    void fermer();
    bool abandonner() override {
        fermer();
        return true;
    }
    // Changes not saved are typed work not sent.
    QString travail_non_envoye() const override;

    // The template row's identifier, empty for a template never saved.
    QString identifiant;
    QString type_document;
    Json modele;
    QMap<QString, QImage> images;
    Paires images_du_modele;
    AjouterImage ajouter_image;

    QLineEdit* nom = nullptr;
    selecteur::Selecteur* choix_type = nullptr;
    selecteur::Selecteur* choix_ecole = nullptr;
    selecteur::Selecteur* choix_format = nullptr;
    QCheckBox* actif = nullptr;
    QPushButton* bouton_notes = nullptr;
    QListWidget* liste = nullptr;
    QGraphicsScene* scene = nullptr;
    QGraphicsPixmapItem* fond = nullptr;
    VuePage* vue = nullptr;
    QWidget* reglages = nullptr;
    QFormLayout* formulaire = nullptr;
    QLabel* verdict = nullptr;
    QPushButton* bouton_enregistrer = nullptr;
    QPushButton* bouton_apercu = nullptr;
    QPushButton* bouton_importer = nullptr;
    QPushButton* bouton_exporter = nullptr;

Q_SIGNALS:
    // The body to store and the identifier of the row to change (empty for a creation).
    void enregistre(const Json& corps, const QString& identifiant);

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    friend struct essai::Acces<EditeurModele>;

    // What a save would send, as text: compared with the state last saved (or opened).
    QString _etat() const;
    QString _etat_enregistre;

    // --- The page ---
    static QLabel* _etiquette(const QString& texte);
    void _juger();
    void _redessiner_le_fond();
    // The page's width and height in millimetres (A4 portrait for a format it does not know).
    mise_en_page::Dimensions _page() const;

    // --- Blocks ---
    void _reconstruire(std::optional<int> a_choisir = std::nullopt);
    static QString _libelle_du_bloc(const Json& bloc);
    void _apres_changement(std::optional<int> rang = std::nullopt);
    void _sur_selection();
    void _sur_liste(int rang);

    // --- Type, format and settings pane ---
    void _sur_type();
    void _sur_format();
    void _vider_les_reglages();
    QDoubleSpinBox* _nombre(const QString& cle, double minimum, double maximum, double pas = 0.5, int decimales = 1);
    void _dessiner_les_reglages();
    void _regler(const QString& cle, const Json& valeur);

    // --- The settings of each block kind ---
    QCheckBox* _case(const QString& cle, const QString& texte);
    QComboBox* _liste(const QString& cle, const QList<mise_en_page::Code>& choix);
    // A colour button (with "Aucune" beside it when the colour may be empty).
    QWidget* _couleur(const QString& cle, bool vide_permis = false);

    // --- Images and template files ---
    // The JPEG of a page background made from a chosen file, or none (said why, or silent when
    // the JPEG could not be written).
    std::optional<QString> _en_image(const QString& chemin, const QByteArray& octets);

    // The outline items, the chosen block, and whether the widgets are being filled (their
    // signals then change nothing).
    std::vector<ItemBloc*> _items;
    std::optional<int> _choisi;
    bool _remplissage = false;
    // The refusal the receiver gave back during the last emission of `enregistre`.
    std::optional<QString> _refus;

    // Items taken off the scene by a rebuild, deleted once the event that caused it has ended (a
    // key on an item may remove that very item).
    std::vector<ItemBloc*> rebut_;
    void vider_le_rebut();
};

}  // namespace editeur_modele
