#pragma once

void ShowReview();
