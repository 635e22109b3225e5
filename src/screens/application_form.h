#pragma once

void RunApplicationForm();
