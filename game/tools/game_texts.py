"""The game's own texts in English and Spanish; the overlay's generator writes them into its
table (assets/Resources/OKVLocalizationFile.json), which the game reads through the overlay."""

TEXTS = {
    "TaskPushPile": ("Push the pile onto its marked area", "Empuja el montón hasta su zona marcada"),
    "TaskFillHole": ("fill the hole with dirt", "rellena el hoyo con tierra"),
    "TaskDigPattern": ("dig out the dark pattern", "excava el dibujo oscuro"),
    "TaskMatchTiles": ("shape the block like its target view (T)", "da al bloque la forma de su vista objetivo (T)"),
    "TaskFillTiles": ("drop the pile into the gap in the block", "echa el montón en el hueco del bloque"),
    "TaskTwistBlade": ("Twist the blade (Z / C) to fit between the posts",
                       "Gira la pala (Z / C) para pasar entre los postes"),
    "TaskPaintField": ("grade the field to its picture", "nivela el campo según su dibujo"),
    "TaskReachFlag": ("then reach the orange flag", "y luego llega a la bandera naranja"),
    "TaskReachFlagOnly": ("Reach the orange flag", "Llega a la bandera naranja"),
    "FailFellOff": ("The dozer fell off the level", "La topadora se cayó del nivel"),
    "FailZone": ("The dozer drove into a fail zone", "La topadora entró en una zona prohibida"),
    "FailNotDelivered": ("pile not delivered", "montón no entregado"),
    "SettingsTitle": ("Settings", "Ajustes"),
    "SettingsMusic": ("Music", "Música"),
    "SettingsEffects": ("Effects", "Efectos"),
    "SettingsSoundOn": ("Sound: On", "Sonido: sí"),
    "SettingsMuted": ("Sound: Muted", "Sonido: silenciado"),
    "SettingsShadows": ("Shadows", "Sombras"),
    "SettingsFullscreen": ("Fullscreen", "Pantalla completa"),
    "SettingsLanguage": ("Language", "Idioma"),
    "SettingsOn": ("On", "Sí"),
    "SettingsOff": ("Off", "No"),
    "SettingsClose": ("Close", "Cerrar"),
}
